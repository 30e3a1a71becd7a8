# add_dos_program(NAME target OUTPUT FILE.EXE [RESIDENT src...] [RESIDENT_LIBRARIES lib...]
#                 [SOURCES src...] [LIBRARIES lib...] [NO_STARTUP] [EXCLUDE_FROM_ALL])
#
# Builds a real-mode MZ executable from freestanding C++ (g++ -m16) and NASM
# (-f elf32, bits 16), linked by GNU ld with platform/realmode/program.ld.
# LIBRARIES and RESIDENT_LIBRARIES name pieces made with add_dos_library; their
# DOS sources follow the program's own, in the order given (the order is the
# link order, which decides the layout of the executable).
# RESIDENT sources become *.res.o objects: the linker script puts their code and
# data in the parts that stay resident, and a check after the link makes sure
# that they reference nothing outside the resident part.
#
# add_dos_objects(out_var TARGET dir [SOURCES src...] [LIBRARIES lib...] [OPTIONS flag...])
#
# Compiles sources (and those of the add_dos_library pieces) as for the DOS programs, into build/<folder>/dosobj/<dir>/,
# and sets out_var to the object files (for checks on objects that no program
# links yet).
find_program(DOS_CXX g++ REQUIRED)
find_program(DOS_LD ld REQUIRED)
find_program(DOS_OBJCOPY objcopy REQUIRED)
find_program(DOS_NM nm REQUIRED)

set(DOS_CXX_FLAGS
  -m16 -march=i386 -Os -std=c++20 -ffreestanding -fno-exceptions -fno-rtti -fno-pic
  -fno-asynchronous-unwind-tables -nostdlib -fno-stack-protector -fno-threadsafe-statics
  -fno-common -mpreferred-stack-boundary=2 -mno-80387 -fomit-frame-pointer -malign-data=abi
  -ffunction-sections -fdata-sections -fno-builtin-printf
  ${PROJECT_WARNING_FLAGS} -Werror=return-type -DPLATFORM_REALMODE -I${PROJECT_SOURCE_DIR})

# Every program links the run-time routines (platform/, dos_runtime) and, unless
# NO_STARTUP, the start-up code (resident/, resident_startup).
set(DOS_RUNTIME_LIBRARY dos_runtime)
set(DOS_STARTUP_LIBRARY resident_startup)

function(_dos_object src suffix out_var)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
  string(REPLACE "/" "_" flat ${rel})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/dosobj/${DOS_TARGET})
  set(obj ${dir}/${flat}${suffix})
  if(src MATCHES "\\.asm$")
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      # The dependencies in a pass of their own: NASM's -MD leaves the
      # %include files out of the list, so a changed .inc would rebuild nothing.
      COMMAND ${NASM} -f elf32 -I${PROJECT_SOURCE_DIR}/ -M -MF ${obj}.d -MT ${obj} ${src}
      COMMAND ${NASM} -f elf32 -I${PROJECT_SOURCE_DIR}/ -o ${obj} ${src}
      DEPENDS ${src} DEPFILE ${obj}.d VERBATIM)
  else()
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${DOS_CXX} ${DOS_CXX_FLAGS} ${DOS_EXTRA_FLAGS} -MD -MF ${obj}.d -c ${src} -o ${obj}
      DEPENDS ${src} DEPFILE ${obj}.d VERBATIM)
  endif()
  set(${out_var} ${obj} PARENT_SCOPE)
endfunction()

function(add_dos_objects out_var)
  cmake_parse_arguments(O "" "TARGET" "SOURCES;LIBRARIES;OPTIONS" ${ARGN})
  set(DOS_TARGET ${O_TARGET})
  set(DOS_EXTRA_FLAGS ${O_OPTIONS})
  dos_library_sources(libs DOS_SOURCES ${O_LIBRARIES})
  set(objs)
  foreach(src ${O_SOURCES} ${libs})
    _dos_object(${src} .o obj)
    list(APPEND objs ${obj})
  endforeach()
  set(${out_var} ${objs} PARENT_SCOPE)
endfunction()

function(add_dos_program)
  cmake_parse_arguments(P "NO_STARTUP;EXCLUDE_FROM_ALL" "NAME;OUTPUT"
    "RESIDENT;RESIDENT_LIBRARIES;SOURCES;LIBRARIES" ${ARGN})
  set(DOS_TARGET ${P_NAME})
  set(DOS_EXTRA_FLAGS)
  set(res_objs)
  set(objs)
  # The run-time routines (memcpy and friends, the interrupt call) are used by
  # resident code too, so they always link as resident objects. They come
  # behind the program's own resident objects, so that a program whose resident
  # code needs none of them can keep its resident code end in front of them.
  dos_library_sources(resident_libs DOS_SOURCES ${P_RESIDENT_LIBRARIES} ${DOS_RUNTIME_LIBRARY})
  foreach(src ${P_RESIDENT} ${resident_libs})
    _dos_object(${src} .res.o obj)
    list(APPEND res_objs ${obj})
  endforeach()
  set(startup)
  if(NOT P_NO_STARTUP)
    dos_library_sources(startup DOS_SOURCES ${DOS_STARTUP_LIBRARY})
  endif()
  dos_library_sources(libs DOS_SOURCES ${P_LIBRARIES})
  foreach(src ${startup} ${P_SOURCES} ${libs})
    _dos_object(${src} .o obj)
    list(APPEND objs ${obj})
  endforeach()
  set(elf ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}.elf)
  set(exe ${CMAKE_CURRENT_BINARY_DIR}/${P_OUTPUT})
  set(script ${PROJECT_SOURCE_DIR}/platform/realmode/program.ld)
  set(check ${PROJECT_SOURCE_DIR}/platform/realmode/check_resident.sh)
  add_custom_command(OUTPUT ${exe} ${elf}
    COMMAND ${DOS_LD} -m elf_i386 --gc-sections --no-check-sections -z noexecstack -T ${script}
            -Map ${CMAKE_CURRENT_BINARY_DIR}/${P_NAME}.map -o ${elf} ${res_objs} ${objs}
    COMMAND sh ${check} ${DOS_LD} ${DOS_NM} ${elf} ${res_objs}
    COMMAND ${DOS_OBJCOPY} -O binary -j .mz -j .code -j .data ${elf} ${exe}
    DEPENDS ${res_objs} ${objs} ${script} ${check}
    COMMENT "Linking DOS program ${P_OUTPUT}" VERBATIM)
  if(P_EXCLUDE_FROM_ALL)
    add_custom_target(${P_NAME} DEPENDS ${exe})
  else()
    add_custom_target(${P_NAME} ALL DEPENDS ${exe})
  endif()
  set_target_properties(${P_NAME} PROPERTIES DOS_EXE ${exe})
endfunction()
