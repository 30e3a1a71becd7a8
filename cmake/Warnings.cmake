# One warnings setting for every target of the project: the host targets take
# it through add_compile_options, the DOS objects through DOS_CXX_FLAGS.
# WARNINGS_AS_ERRORS (on in CI) turns every warning into a failed build.
option(WARNINGS_AS_ERRORS "Treat compiler warnings as errors" OFF)
set(PROJECT_WARNING_FLAGS -Wall -Wextra)
if(WARNINGS_AS_ERRORS)
  list(APPEND PROJECT_WARNING_FLAGS -Werror)
endif()
add_compile_options(${PROJECT_WARNING_FLAGS})
