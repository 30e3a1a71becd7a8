#!/bin/sh
# VORTREL with programs that flush, clear and peek, one run of KEYPROBE's
# probes (tests/remapper/fixtures/keyprobe.asm) in DOSBox, or in DOSBox-X or
# FreeDOS with SCENARIO_HELPERS naming tests/dosboxx/scenario.sh or
# tests/freedos/scenario.sh. The same probes run in pcsim
# (vortrel_pcsim_test.cpp, Programs.KeyprobeSeesWhatItSeesInDosbox).
#   vortrel_probes_dosbox.sh VORTREL.EXE KEYPROBE.COM kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/../dosbox/scenario.sh}"
scenario_begin "$1" "$2"
# F1 to Ctrl-Z, F11 to k.
kbdfile=$3
make_key_file "$SCENARIO_DIR/KEYS.KBD" test && put_key_code "$SCENARIO_DIR/KEYS.KBD" 3B 2C1A 85 256B || exit 1
# The second start has a tab between the program's name and the file's.
scenario_batch "@echo off" "VORTREL KEYS.KBD > NUL" \
               "KEYPROBE F > FLUSH.TXT" "KEYPROBE D > DOSFLUSH.TXT" "KEYPROBE C > CLEAR.TXT" "KEYPROBE K > F11.TXT" \
               "KEYPROBE T" "$(printf 'VORTREL\tKEYS.KBD > NUL')"
errorlevel_lines tab RC_TAB.TXT
scenario_batch "KEYPROBE R > AHEAD.TXT" \
               "KEYPROBE W > WAITCLR.TXT" "KEYPROBE E > ENDCLR.TXT" "KEYPROBE R > NEXTPROG.TXT" \
               "KEYPROBE B > BIOSDATA.TXT" \
               "KEYPROBE H > HOLD.TXT" "VORTREL -u > NUL" "KEYPROBE R > PUTBACK.TXT"
scenario_run 60
. "$(dirname "$0")/vortrel_probes.expected"
expect_file FLUSH.TXT "$flush"
expect_file DOSFLUSH.TXT "$dosflush"
expect_file CLEAR.TXT "$clear"
expect_file F11.TXT "$f11"
expect_file WAITCLR.TXT "$waitcleared"
expect_file ENDCLR.TXT "$endcleared"
expect_file NEXTPROG.TXT "$nextprogram"
expect_file BIOSDATA.TXT "$biosdata"
expect_file RC_TAB.TXT 0
expect_file AHEAD.TXT "$ahead"
expect_file HOLD.TXT "$hold"
expect_file PUTBACK.TXT "$putback"
scenario_end
