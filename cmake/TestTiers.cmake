# The test tiers as ctest labels, so that one tier runs alone (ctest -L TIER):
#   unit     host builds of the portable modules, fuzz replays, build checks
#   pcsim    the DOS programs and pcsim itself, run in pcsim (tmux included)
#   dosbox   DOSBox 0.74          dosboxx  DOSBox-X (node)
#   freedos  FreeDOS on QEMU      msdos    MS-DOS 4.00 on QEMU
#   web      the browser page
# GoogleTest executables take their tier from add_gtest (LABEL, or pcsim when
# they link pcsim, unit otherwise). Every other test takes it from its name,
# through label_test_tiers(), which the top-level CMakeLists.txt calls after
# every folder: it writes one ctest file that adds the tier to each test's
# labels (ctest adds labels to those a test already has).
function(test_tier_of_name name out_var)
  if(name MATCHES "dosboxx")
    set(tier dosboxx)
  elseif(name MATCHES "dosbox")
    set(tier dosbox)
  elseif(name MATCHES "freedos")
    set(tier freedos)
  elseif(name MATCHES "msdos")
    set(tier msdos)
  elseif(name MATCHES "^web\\.")
    set(tier web)
  elseif(name MATCHES "_replay$|^link_|_dos_objects$|_writers$")
    set(tier unit)
  else()
    set(tier pcsim)
  endif()
  set(${out_var} ${tier} PARENT_SCOPE)
endfunction()

function(_collect_tests dir out_var)
  get_property(tests DIRECTORY ${dir} PROPERTY TESTS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    _collect_tests(${sub} sub_tests)
    list(APPEND tests ${sub_tests})
  endforeach()
  set(${out_var} ${tests} PARENT_SCOPE)
endfunction()

# Called last in the top-level directory: ctest reads a directory's include
# files before its tests, so the file goes on the top directory's last child.
function(label_test_tiers)
  _collect_tests(${PROJECT_SOURCE_DIR} tests)
  set(lines "")
  foreach(t ${tests})
    test_tier_of_name(${t} tier)
    # The emulators that run on host time (DOSBox-X in node and in the
    # browser, QEMU) want two cores of their own: starved, DOSBox-X's own
    # code traps now and then and QEMU plays typed keys late, so on a small
    # machine they run one at a time.
    set(cores "")
    if(tier MATCHES "^(dosboxx|freedos|msdos|web)$")
      set(cores " PROCESSORS 2")
    endif()
    string(APPEND lines "set_tests_properties([=[${t}]=] PROPERTIES LABELS ${tier}${cores})\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/test_tiers.cmake "${lines}")
endfunction()
