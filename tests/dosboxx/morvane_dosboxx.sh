#!/bin/sh
# MORVANE in DOSBox-X driven with real keystrokes: a description, F1 picked
# and given Gray Up Arrow, F10, Enter; the saved file byte for byte; VORTREL
# loads it and KEYCODES receives E0 48 for F1. Then the editor loaded into
# upper memory edits and saves a second file (F2 -> Gray Up Arrow).
#   morvane_dosboxx.sh MORVANE.EXE VORTREL.EXE KEYCODES.EXE UMBLOAD.COM kbdfile
. "$(dirname "$0")/scenario.sh"
scenario_begin "$1" "$2" "$3" "$4"
kbdfile=$5
scenario_batch "@echo off" "echo edit-low" "MORVANE LOW.KEY"
errorlevel_lines low RC_LOW.TXT
scenario_batch "VORTREL LOW.KEY"
errorlevel_lines inst RC_INST.TXT
scenario_batch "KEYCODES /E 3B00 3C00 > KEYS.TXT" \
               "VORTREL -u" \
               "UMBLOAD 1" "echo edit-high" "MORVANE HIGH.KEY"
errorlevel_lines high RC_HIGH.TXT
scenario_batch "UMBLOAD 0"
# The editor reads away what is typed while its title shows: each session
# types once the screen has changed twice after the batch file's marker (the
# title, then the editor's first screen). Gray Up Arrow is the 16th key of
# the substitute list, 15 rows below the first.
down15="DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN"
# shellcheck disable=SC2086
scenario_run_typing 90 @edit-low ~2 "'typed in dosbox-x" ENTER ENTER $down15 ENTER F10 ENTER \
                       @edit-high ~2 "'loaded high" ENTER DOWN ENTER $down15 ENTER F10 ENTER

expect_file RC_LOW.TXT "0"
expect_file RC_HIGH.TXT "0"
# The key files: the description, NUL, blanks to 48 bytes, then the table
# with the one slot changed to the grey cursor key's code E0 48.
make_key_file "$SCENARIO_DIR/LOW.EXP" "typed in dosbox-x" "F1 = Gray Up Arrow" || exit 1
make_key_file "$SCENARIO_DIR/HIGH.EXP" "loaded high" "F2 = Gray Up Arrow" || exit 1
for name in LOW HIGH; do
    if cmp "$SCENARIO_DIR/$name.EXP" "$SCENARIO_DIR/$name.KEY"; then echo "ok: $name.KEY"; else
        echo "FAIL: $name.KEY"; od -c "$SCENARIO_DIR/$name.KEY" 2>&1 | head -8; failures=$((failures + 1)); fi
done
expect_text "F1 slot bytes" "$(od -An -tx1 -j48 -N2 "$SCENARIO_DIR/LOW.KEY" 2>/dev/null | tr -d ' ')" "e048"
expect_file RC_INST.TXT "0"
expect_file KEYS.TXT "3B00>48E0
3C00>3C00"
scenario_end
