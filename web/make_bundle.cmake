# Writes the .jsdos bundle of drive C: (a ZIP): the DOSBox-X set-up under
# .jsdos/ and every file named in LIST (one path a line) at the top.
#   cmake -DLIST=files.txt -DCONFIG=dosbox.conf -DSTAGE=dir -DBUNDLE=out.jsdos -DDATE=YYYY-MM-DD
#         -P make_bundle.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/.jsdos)
file(COPY_FILE ${CONFIG} ${STAGE}/.jsdos/dosbox.conf)
file(WRITE ${STAGE}/.jsdos/jsdos.json "{\"version\":\"8\"}\n")
file(STRINGS ${LIST} paths)
set(names .jsdos/dosbox.conf .jsdos/jsdos.json)
foreach(path ${paths})
  cmake_path(GET path FILENAME name)
  if(name IN_LIST names)
    message(FATAL_ERROR "two files for drive C: are named ${name}")
  endif()
  file(COPY_FILE ${path} ${STAGE}/${name})
  list(APPEND names ${name})
endforeach()
cmake_path(GET BUNDLE PARENT_PATH bundle_dir)
file(MAKE_DIRECTORY ${bundle_dir})
# The files on drive C: carry the package's date rather than the time of the build.
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${BUNDLE} --format=zip --mtime=${DATE} ${names}
  WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot write ${BUNDLE}")
endif()
