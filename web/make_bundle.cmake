# Writes the .jsdos bundle of drive C: (a ZIP): the DOSBox-X set-up under
# .jsdos/ and every file named in LIST (one path a line) under c/, the folder
# that dosbox.conf mounts as drive C:, so that DOS sees the programs and not
# the emulator's own set-up.
#   cmake -DLIST=files.txt -DCONFIG=dosbox.conf -DSTAGE=dir -DBUNDLE=out.jsdos -DDATE=YYYY-MM-DD
#         -P make_bundle.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/.jsdos ${STAGE}/c)
file(COPY_FILE ${CONFIG} ${STAGE}/.jsdos/dosbox.conf)
file(WRITE ${STAGE}/.jsdos/jsdos.json "{\"version\":\"8\"}\n")
file(STRINGS ${LIST} paths)
set(names)
foreach(path ${paths})
  cmake_path(GET path FILENAME name)
  if(c/${name} IN_LIST names)
    message(FATAL_ERROR "two files for drive C: are named ${name}")
  endif()
  file(COPY_FILE ${path} ${STAGE}/c/${name})
  list(APPEND names c/${name})
endforeach()
cmake_path(GET BUNDLE PARENT_PATH bundle_dir)
file(MAKE_DIRECTORY ${bundle_dir})
# The files on drive C: carry the package's date rather than the time of the build.
# The folder c goes in whole, its own entry first: the unpacking makes no
# folder that has no entry of its own.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${BUNDLE} --format=zip --mtime=${DATE}
                        .jsdos/dosbox.conf .jsdos/jsdos.json c
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot write ${BUNDLE}")
endif()
