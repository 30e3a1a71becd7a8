#!/bin/sh
# MORVANE beside other software, with real keystrokes on a real BIOS.
# Started after SETMODE 01 (40-column text) and after SETMODE 04 (CGA
# graphics): it runs in 80-column text (its function-key list's help line
# stands whole on one row) and the mode SETMODE reports afterwards is the
# caller's again. With VORTREL resident (F10 gives F1, Alt F10 gives F10, F2
# gives the grey Down arrow): the list says that the remaps are off, F2 does
# not move the highlight (Enter then picks F1), F10 saves; afterwards
# KEYCODES receives the remapped codes again.
#   morvane_beside_freedos.sh MORVANE.EXE VORTREL.EXE KEYCODES.EXE SETMODE.COM kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
scenario_begin "$1" "$2" "$3" "$4"
kbdfile=$5
make_key_file "$SCENARIO_DIR/REMAPS.KBD" remaps "F10 = F1" "Alt F10 = F10" "F2 = Gray Down Arrow" || exit 1

scenario_batch "@echo off" "SETMODE 01 > M1.TXT" "MORVANE MODE1.KEY"
errorlevel_lines mode1 RC_M1.TXT
scenario_batch "SETMODE > AFTER1.TXT" "SETMODE 04 > M4.TXT" "MORVANE MODE4.KEY"
errorlevel_lines mode4 RC_M4.TXT
scenario_batch "SETMODE > AFTER4.TXT" "SETMODE 03 > NUL" "VORTREL REMAPS.KBD > NUL" "MORVANE NEW.KEY"
errorlevel_lines edit RC_ED.TXT
scenario_batch "echo after" "KEYCODES /E > AFTER.TXT" "VORTREL -u > NUL"

desc="@  Enter File Description"
list="@Enter - Select Choice     F10 - Save file and exit"
save="@Enter Output File Name"
scenario_run_typing 90 "$desc" ENTER "$list" F10 "$save" ENTER \
    "$desc" ENTER "$list" F10 "$save" ENTER \
    "$desc" "'beside" ENTER "@remaps are off while the editor runs." F2 ENTER "@want to substitute" ENTER "$list" \
        F10 "$save" ENTER \
    @after F10 ALT+F10 F2 ESC

expect_file M1.TXT 01
expect_file RC_M1.TXT 0
expect_file AFTER1.TXT 01
expect_text "MODE1.KEY saved" "$(wc -c < "$SCENARIO_DIR/MODE1.KEY" 2>&1)" 212
expect_file M4.TXT 04
expect_file RC_M4.TXT 0
expect_file AFTER4.TXT 04
expect_text "MODE4.KEY saved" "$(wc -c < "$SCENARIO_DIR/MODE4.KEY" 2>&1)" 212
expect_file RC_ED.TXT 0
make_key_file "$SCENARIO_DIR/NEW.EXP" beside "F1 = White Home" || exit 1
if cmp "$SCENARIO_DIR/NEW.EXP" "$SCENARIO_DIR/NEW.KEY"; then echo "ok: NEW.KEY: F1 gives White Home"; else
    echo "FAIL: NEW.KEY"; od -An -tx1 "$SCENARIO_DIR/NEW.KEY" 2>&1 | head -8; failures=$((failures + 1)); fi
expect_file AFTER.TXT "Press keys; Esc ends.
3B00
4400
50E0
011B"
scenario_end
