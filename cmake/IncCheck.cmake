# check_inc_numbers(INC file.inc HEADERS header.h... [NAMESPACES ns...])
#
# Numbers shared by NASM and C++ are written twice, once in a .inc for NASM
# and once as C++ constants of the same names. For every "NAME equ NUMBER"
# line of the .inc this compiles static_assert(NAME == NUMBER) with the given
# headers included (and the namespaces opened), so a number changed on one side
# only, or a name the C++ side lacks, fails the build. A value must be written
# as 0x... or in decimal (another number form stops the configuration); a value
# that is an expression of other names is left to NASM, which derives it.
function(check_inc_numbers)
  cmake_parse_arguments(C "" "INC" "HEADERS;NAMESPACES" ${ARGN})
  get_filename_component(inc ${C_INC} ABSOLUTE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${inc})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${inc})
  string(MAKE_C_IDENTIFIER ${rel} id)
  set(number "(0x[0-9A-Fa-f]+|[0-9]+)[ \t]*$")
  file(STRINGS ${inc} lines REGEX "^[A-Za-z_][A-Za-z0-9_]*[ \t]+equ[ \t]")
  set(equs "")
  foreach(line ${lines})
    string(REGEX REPLACE "[ \t]*;.*$" "" line "${line}")
    if(line MATCHES "equ[ \t]+${number}")
      list(APPEND equs "${line}")
    elseif(line MATCHES "equ[ \t]+[0-9]")
      message(FATAL_ERROR "${rel}: write the value as 0x... or in decimal: ${line}")
    endif()
  endforeach()
  if(NOT equs)
    message(FATAL_ERROR "${rel} holds no NAME equ NUMBER line to check")
  endif()
  set(code "")
  foreach(h ${C_HEADERS})
    string(APPEND code "#include \"${h}\"\n")
  endforeach()
  foreach(ns ${C_NAMESPACES})
    string(APPEND code "using namespace ${ns};\n")
  endforeach()
  foreach(equ ${equs})
    string(REGEX REPLACE "^([A-Za-z_][A-Za-z0-9_]*)[ \t]+equ[ \t]+(0x[0-9A-Fa-f]+|[0-9]+).*"
           "static_assert(\\1 == \\2, \"\\1 as in ${rel}\");" check "${equ}")
    string(APPEND code "${check}\n")
  endforeach()
  set(out ${CMAKE_BINARY_DIR}/inc_checks/${id}.cpp)
  file(CONFIGURE OUTPUT ${out} CONTENT "${code}" @ONLY)
  add_library(${id}_check OBJECT ${out})
  target_include_directories(${id}_check PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
