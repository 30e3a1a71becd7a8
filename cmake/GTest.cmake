# add_gtest(name PREFIX prefix. SOURCES src... [LIBS lib...] [DEPENDS target...]
#           [DEFINITIONS def...] [DISCOVERY_TIMEOUT s] [TIMEOUT s] [LABEL tier])
#
# A GoogleTest executable (linked with gtest_main) whose tests ctest lists as
# <prefix><suite>.<test>. DEPENDS are built first (the DOS programs a test runs);
# TIMEOUT limits each test, DISCOVERY_TIMEOUT the listing of them (30 s unless told).
# LABEL is the test tier (cmake/TestTiers.cmake): dosbox when the name says so,
# pcsim when the executable links pcsim, unit otherwise, unless told.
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
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  if(NOT T_DISCOVERY_TIMEOUT)
    set(T_DISCOVERY_TIMEOUT 30)
  endif()
  if(NOT T_LABEL)
    if(name MATCHES "dosbox")
      set(T_LABEL dosbox)
    elseif(pcsim IN_LIST T_LIBS)
      set(T_LABEL pcsim)
    else()
      set(T_LABEL unit)
    endif()
  endif()
  set(props LABELS ${T_LABEL})
  if(T_TIMEOUT)
    list(APPEND props TIMEOUT ${T_TIMEOUT})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX ${T_PREFIX} DISCOVERY_TIMEOUT ${T_DISCOVERY_TIMEOUT}
    NO_PRETTY_VALUES PROPERTIES ${props})
endfunction()
