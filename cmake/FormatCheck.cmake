# format_check: the C++ sources follow .clang-format (clang-format --dry-run
# --Werror on every tracked .cpp and .h but the test corpora and screens).
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
find_program(GIT git)
if(CLANG_FORMAT AND GIT AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
  add_test(NAME format_check
    COMMAND sh -c "git ls-files '*.cpp' '*.h' | grep -v -E '/corpus/|/golden/' | xargs '${CLANG_FORMAT}' --dry-run --Werror"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
  test_tier(unit format_check)
endif()
