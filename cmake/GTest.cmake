# add_gtest(name PREFIX prefix. SOURCES src... [LIBS lib...] [DEPENDS target...]
#           [DEFINITIONS def...] [DISCOVERY_TIMEOUT s] [TIMEOUT s] [LABEL tier])
#
# A GoogleTest executable (linked with gtest_main) whose tests ctest lists as
# <prefix><suite>.<test>. DEPENDS are built first (the DOS programs a test runs);
# TIMEOUT limits each test, DISCOVERY_TIMEOUT the listing of them (30 s unless told).
# LABEL is the test tier (cmake/TestTiers.cmake), required: unit for host code
# alone, pcsim when the tests run pcsim, dosbox when they run DOSBox.
# Parameterised cases keep their names without the printed parameter, so every
# ctest name is the same at each discovery.
include(GoogleTest)

function(add_gtest name)
  cmake_parse_arguments(T "" "PREFIX;DISCOVERY_TIMEOUT;TIMEOUT;LABEL" "SOURCES;LIBS;DEPENDS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # The test code itself is compiled for debugging (-Og): it runs little and
  # compiles in half the time of -O2, while the code under test comes from
  # its libraries as they are built for the product (-O2 here).
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  if(NOT T_DISCOVERY_TIMEOUT)
    set(T_DISCOVERY_TIMEOUT 30)
  endif()
  if(NOT T_LABEL OR NOT T_LABEL IN_LIST TEST_TIERS OR T_UNPARSED_ARGUMENTS)
    # SEND_ERROR: the configuration goes on, so that it names every such test.
    string(REPLACE ";" " " names "${TEST_TIERS}")
    message(SEND_ERROR "add_gtest(${name}) needs one tier: LABEL followed by one of ${names} "
      "(cmake/TestTiers.cmake); got LABEL '${T_LABEL}' ${T_UNPARSED_ARGUMENTS}")
    set(T_LABEL untiered)
  endif()
  if(T_LABEL STREQUAL "unit")
    add_dependencies(unit_tier ${name})
  endif()
  set(props LABELS ${T_LABEL})
  if(T_TIMEOUT)
    list(APPEND props TIMEOUT ${T_TIMEOUT})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX ${T_PREFIX} DISCOVERY_TIMEOUT ${T_DISCOVERY_TIMEOUT}
    NO_PRETTY_VALUES PROPERTIES ${props})
endfunction()
