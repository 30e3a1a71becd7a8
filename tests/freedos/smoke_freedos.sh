#!/bin/sh
# VORTREL with real keystrokes, the shortest round: installed with a key
# file, F1 and Shift+F1 typed into KEYCODES arrive as the table says and the
# other keys unchanged; after unloading F1 is F1 again. Runs in FreeDOS
# (tests/freedos/scenario.sh) and DOSBox-X (SCENARIO_HELPERS naming
# tests/dosboxx/scenario.sh).
#   smoke_freedos.sh VORTREL.EXE KEYCODES.EXE kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
scenario_begin "$1" "$2"
kbdfile=$3
make_key_file "$SCENARIO_DIR/FIRST.KBD" test && put_key_code "$SCENARIO_DIR/FIRST.KBD" 3B 2C1A 54 1E61 || exit 1
scenario_batch "@echo off" "VORTREL FIRST.KBD"
errorlevel_lines in RC_IN.TXT
scenario_batch "echo typing" "KEYCODES /E > TYPED.TXT" "VORTREL -u"
errorlevel_lines out RC_OUT.TXT
scenario_batch "echo again" "KEYCODES > AGAIN.TXT"
scenario_run_typing 30 @typing F1 SHIFT+F1 F2 "'a" ESC @again F1 ESC
expect_file RC_IN.TXT 0
expect_file TYPED.TXT "Press keys; Esc ends.
2C1A
1E61
3C00
1E61
011B"
expect_file RC_OUT.TXT 1
expect_file AGAIN.TXT "Press keys; Esc ends.
3B00
011B"
scenario_end
