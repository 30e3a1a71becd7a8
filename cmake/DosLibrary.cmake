# Code built both for DOS and for the host, from one list of sources per piece.
#
# add_dos_library(NAME piece SOURCES src...)
#   Names the sources of one piece once. The target `piece` carries two lists:
#   DOS_SOURCES, all of them, for add_dos_program(... LIBRARIES piece), and
#   HOST_SOURCES, the same without the .asm files. What a NASM routine does has
#   its host form in the C++ source beside it, under PLATFORM_REALMODE.
#
# add_host_library(name LIBRARIES piece... [LIBS lib...])
#   The static host library made from the pieces' HOST_SOURCES, for host tests,
#   tools and benchmarks; LIBS are linked to it publicly (platform_host, ...).
#
# dos_library_sources(out_var DOS_SOURCES|HOST_SOURCES piece...)
#   One of the two lists of the pieces, in order: for add_dos_program, and for
#   builds that compile the sources again (the libFuzzer targets).
function(add_dos_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES" ${ARGN})
  set(dos_sources)
  set(host_sources)
  foreach(src ${L_SOURCES})
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE)
    list(APPEND dos_sources ${src})
    if(NOT src MATCHES "\\.asm$")
      list(APPEND host_sources ${src})
    endif()
  endforeach()
  add_custom_target(${L_NAME})
  set_target_properties(${L_NAME} PROPERTIES DOS_SOURCES "${dos_sources}" HOST_SOURCES "${host_sources}")
endfunction()

function(dos_library_sources out_var list)
  set(all)
  foreach(piece ${ARGN})
    if(NOT TARGET ${piece})
      message(FATAL_ERROR "DOS library ${piece} is not defined (yet): its folder's add_dos_library comes first")
    endif()
    get_target_property(srcs ${piece} ${list})
    list(APPEND all ${srcs})
  endforeach()
  set(${out_var} ${all} PARENT_SCOPE)
endfunction()

function(add_host_library name)
  cmake_parse_arguments(H "" "" "LIBRARIES;LIBS" ${ARGN})
  dos_library_sources(srcs HOST_SOURCES ${H_LIBRARIES})
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(H_LIBS)
    target_link_libraries(${name} PUBLIC ${H_LIBS})
  endif()
endfunction()
