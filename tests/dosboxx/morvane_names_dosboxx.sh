#!/bin/sh
# MORVANE in DOSBox-X with real keystrokes: names that mean no ordinary file
# are refused before anything on disk is touched (a hidden key file, devices
# at the command line, at the input prompt and at the output prompt), and
# Alt+G types nothing into a field.
#   morvane_names_dosboxx.sh MORVANE.EXE SCRDUMP.EXE kbdfile HIDE.COM
. "$(dirname "$0")/scenario.sh"
scenario_begin "$1" "$2" "$4"
kbdfile=$3
make_key_file "$SCENARIO_DIR/H.KBD" "hidden keys" "F1 = F2" || exit 1
original=$(od -An -tx1 "$SCENARIO_DIR/H.KBD")

scenario_batch "@echo off" "HIDE 1 H.KBD"
n=0
for name in H.KBD CON PRN NUL; do
    n=$((n + 1))
    scenario_batch "MORVANE $name"
    errorlevel_lines "arg$n" "RC_$n.TXT"
    scenario_batch "SCRDUMP > SCR_$n.TXT"
done
scenario_batch "HIDE 0 H.KBD" \
               "echo prompt" "MORVANE"
errorlevel_lines prompt RC_P.TXT
scenario_batch "SCRDUMP > SCR_P.TXT" \
               "echo altg" "MORVANE"
errorlevel_lines altg RC_G.TXT
# Last, as a failed save may wait at the output prompt for Esc.
scenario_batch "echo output" "MORVANE OUT.KBD"
errorlevel_lines output RC_O.TXT
# Each session types once the title has made way for the next screen (~2).
scenario_run_typing 120 \
    @prompt ~2 "'nul" ENTER \
    @altg ~2 "'k" ALT+G "'.kbd" ENTER "'ab" ALT+G "'cd" ENTER F10 ENTER \
    @output ~2 ENTER F10 DEL DEL DEL DEL DEL DEL DEL "'prn" ENTER +1500 ESC

# Screen lines FROM to TO of a dump, trailing blanks removed.
screen_lines() { tr -d '\r' < "$SCENARIO_DIR/$1" | sed -n "$2,$3p" | sed 's/ *$//'; }
# A file of drive C: whatever case the emulator gave its name.
drive_file() { find "$SCENARIO_DIR" -maxdepth 1 -iname "$1" | head -1; }

n=0
for name in H.KBD CON PRN NUL; do
    n=$((n + 1))
    reason="The name is a directory or a device."
    [ $name = H.KBD ] && reason="The name is a hidden or system file."
    expect_file "RC_$n.TXT" "1"
    expect_text "$name refused" "$(screen_lines "SCR_$n.TXT" 21 24)" "The file name you entered is invalid.
Result = 0
Filename = $name
$reason"
done
expect_text "the hidden file kept byte for byte" "$(od -An -tx1 "$SCENARIO_DIR/H.KBD")" "$original"
expect_file RC_P.TXT "1"
expect_text "nul refused at the prompt" "$(screen_lines SCR_P.TXT 12 14)" "    The file name you entered is invalid.
Result = 1c0d
Filename = nul"
expect_file RC_G.TXT "0"
saved=$(drive_file K.KBD)
expect_text "Alt+G left out of the name" "$(basename "${saved:-none}" | tr a-z A-Z)$(drive_file K)" "K.KBD"
expect_text "Alt+G left out of the description" "$(od -An -tx1 -N5 "${saved:-/dev/null}")" " 61 62 63 64 00"
expect_file RC_O.TXT "1"
expect_text "nothing written for prn" "$(drive_file PRN)$(drive_file OUT.KBD)" ""
scenario_end
