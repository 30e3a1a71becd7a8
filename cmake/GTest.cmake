# add_gtest(name PREFIX prefix. SOURCES src... [LIBS lib...] [DEPENDS target...]
#           [DEFINITIONS def...] [DISCOVERY_TIMEOUT s] [TIMEOUT s])
#
# A GoogleTest executable (linked with gtest_main) whose tests ctest lists as
# <prefix><suite>.<test>. DEPENDS are built first (the DOS programs a test runs);
# TIMEOUT limits each test, DISCOVERY_TIMEOUT the listing of them (30 s unless told).
include(GoogleTest)

function(add_gtest name)
  cmake_parse_arguments(T "" "PREFIX;DISCOVERY_TIMEOUT;TIMEOUT" "SOURCES;LIBS;DEPENDS;DEFINITIONS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  target_compile_options(${name} PRIVATE -Wall -Wextra)
  if(NOT T_DISCOVERY_TIMEOUT)
    set(T_DISCOVERY_TIMEOUT 30)
  endif()
  set(props)
  if(T_TIMEOUT)
    set(props PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX ${T_PREFIX} DISCOVERY_TIMEOUT ${T_DISCOVERY_TIMEOUT} ${props})
endfunction()
