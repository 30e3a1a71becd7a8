# add_fuzz_target(NAME name SOURCES src... [LIBRARIES piece...] [INCLUDES dir...] [LIBS lib...]
#                 CORPUS dir)
#
# Builds two things from one LLVMFuzzerTestOneInput source:
#  - <name>_replay (g++): runs every file of the saved corpus once; registered with
#    ctest so that every CI run replays the corpus;
#  - <name>_fuzzer (clang, libFuzzer with ASan and UBSan) for fuzzing by hand:
#      build/<dir>/<name>_fuzzer <corpus dir>
# SOURCES and the host sources of the add_dos_library pieces in LIBRARIES are
# compiled into both, so that the fuzzer build instruments all of it.
find_program(CLANGXX NAMES clang++ clang++-14)

function(add_fuzz_target)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBRARIES;INCLUDES;LIBS" ${ARGN})
  dos_library_sources(piece_sources HOST_SOURCES ${F_LIBRARIES})
  list(APPEND F_SOURCES ${piece_sources})
  add_executable(${F_NAME}_replay ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
  target_include_directories(${F_NAME}_replay PRIVATE ${PROJECT_SOURCE_DIR} ${F_INCLUDES})
  target_link_libraries(${F_NAME}_replay PRIVATE ${F_LIBS})
  add_test(NAME ${F_NAME}_replay COMMAND ${F_NAME}_replay ${F_CORPUS})
  test_tier(unit ${F_NAME}_replay NEEDS ${F_NAME}_replay)

  if(CLANGXX)
    set(inc -I${PROJECT_SOURCE_DIR})
    foreach(d ${F_INCLUDES})
      list(APPEND inc -I${d})
    endforeach()
    set(libflags)
    foreach(l ${F_LIBS})
      list(APPEND libflags -l${l})
    endforeach()
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_fuzzer)
    # The headers count too: every header of the folders the sources come
    # from and of platform/, so that a changed header rebuilds the fuzzer as
    # it does the replay (the one clang command writes no dependency file).
    set(header_globs ${PROJECT_SOURCE_DIR}/platform/*.h)
    foreach(src ${F_SOURCES})
      get_filename_component(dir ${src} DIRECTORY)
      list(APPEND header_globs ${dir}/*.h)
    endforeach()
    list(REMOVE_DUPLICATES header_globs)
    file(GLOB headers CONFIGURE_DEPENDS ${header_globs})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CLANGXX} -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined
              ${inc} ${F_SOURCES} -o ${out} ${libflags}
      DEPENDS ${F_SOURCES} ${headers}
      COMMENT "libFuzzer target ${F_NAME}_fuzzer" VERBATIM)
    add_custom_target(${F_NAME}_fuzzer_build ALL DEPENDS ${out})
  endif()
endfunction()
