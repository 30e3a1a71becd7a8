# The test tiers as ctest labels, so that one tier runs alone (ctest -L TIER):
#   unit     host builds of the portable modules, fuzz replays, build checks
#   pcsim    the DOS programs and pcsim itself, run in pcsim (tmux included)
#   dosbox   DOSBox 0.74          dosboxx  DOSBox-X (node)
#   freedos  FreeDOS on QEMU      msdos    MS-DOS 4.00 on QEMU
#   web      the browser page
# Every test names its tier where it is added: add_gtest(... LABEL tier) for a
# GoogleTest executable, test_tier(tier test...) right after add_test for any
# other test. check_test_tiers(), which the top-level CMakeLists.txt calls
# after every folder, stops the configuration when a test has no tier or two.
#
# The target unit_tier builds what the unit tier runs and nothing else (the
# sanitizer run of setup-and-test.sh builds only it): add_gtest and
# add_fuzz_target add their executables, test_tier(unit ... NEEDS target...)
# the targets a unit test reads.
set(TEST_TIERS unit pcsim dosbox dosboxx freedos msdos web)
add_custom_target(unit_tier)

# test_tier(TIER test... [NEEDS target...])
function(test_tier tier)
  cmake_parse_arguments(T "" "" "NEEDS" ${ARGN})
  if(NOT tier IN_LIST TEST_TIERS)
    string(REPLACE ";" " " names "${TEST_TIERS}")
    message(FATAL_ERROR "test_tier(${tier} ${ARGN}): the tier is one of ${names}")
  endif()
  foreach(test ${T_UNPARSED_ARGUMENTS})
    get_property(tiers GLOBAL PROPERTY TEST_TIER_${test})
    list(APPEND tiers ${tier})
    set_property(GLOBAL PROPERTY TEST_TIER_${test} ${tiers})
    set_property(TEST ${test} APPEND PROPERTY LABELS ${tier})
  endforeach()
  if(T_NEEDS)
    if(NOT tier STREQUAL "unit")
      message(FATAL_ERROR "test_tier(${tier} ...): NEEDS is for the unit tier (target unit_tier)")
    endif()
    add_dependencies(unit_tier ${T_NEEDS})
  endif()
endfunction()

function(_collect_tests dir out_var)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  set(found "")
  foreach(test ${tests})
    list(APPEND found "${test}@${dir}")
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _collect_tests(${sub} sub_tests)
    list(APPEND found ${sub_tests})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# Every test added with add_test has exactly one tier; each one that has none
# or two is named with the fix, then the configuration stops.
function(check_test_tiers)
  _collect_tests(${PROJECT_SOURCE_DIR} tests)
  set(faults 0)
  string(REPLACE ";" " " names "${TEST_TIERS}")
  foreach(entry ${tests})
    string(REGEX REPLACE "@[^@]*$" "" test "${entry}")
    string(REGEX REPLACE "^.*@" "" dir "${entry}")
    file(RELATIVE_PATH where ${PROJECT_SOURCE_DIR} ${dir}/CMakeLists.txt)
    get_property(tiers GLOBAL PROPERTY TEST_TIER_${test})
    list(LENGTH tiers count)
    if(count EQUAL 0)
      message(SEND_ERROR "Test ${test} (${where}) has no tier: add test_tier(TIER ${test}) "
        "after its add_test, TIER one of ${names} (cmake/TestTiers.cmake)")
      math(EXPR faults "${faults} + 1")
    elseif(count GREATER 1)
      message(SEND_ERROR "Test ${test} (${where}) has ${count} tiers (${tiers}): keep one test_tier call for it")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
  if(faults GREATER 0)
    message(FATAL_ERROR "${faults} test(s) without exactly one tier: see above")
  endif()
endfunction()
