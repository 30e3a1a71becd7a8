#!/bin/sh
# MORVANE.EXE in DOSBox, on the paths that need no keys: a name that cannot be
# created ends with the invalid-name report and its reason (read back with
# SCRDUMP) and exit status 1; started in 40-column mode 1, it ends there
# again with the report in 40 columns. And a key file that MORVANE wrote in
# pcsim is loaded by VORTREL in DOSBox and takes effect for KEYCODES.
#   morvane_dosbox.sh MORVANE.EXE SCRDUMP.EXE VORTREL.EXE KEYCODES.EXE KEYFILE SETMODE.COM
. "$(dirname "$0")/../dosbox/scenario.sh"
scenario_begin "$1" "$2" "$3" "$4" "$6"
cp "$5" "$SCENARIO_DIR/CROSS.KEY" || exit 1
scenario_batch "@echo off" "SETMODE 01 > NUL" "MORVANE NUL"
errorlevel_lines mode1 RC40.TXT
scenario_batch "SETMODE > MODE40.TXT" "SCRDUMP > SCREEN40.TXT" "SETMODE 03 > NUL" "MORVANE NODIR\\NEW.KEY"
errorlevel_lines invalid RC.TXT
scenario_batch "SCRDUMP > SCREEN.TXT" \
               "VORTREL CROSS.KEY > VORTREL.TXT" \
               "KEYCODES 3B00 3C00 > PLAIN.TXT" \
               "KEYCODES /E 8600 > ENHANCED.TXT" \
               "VORTREL -u > UNLOAD.TXT" \
               "KEYCODES 3B00 > AFTER.TXT"
scenario_run 90
expect_file RC.TXT "1"
# Screen rows 20 to 23: the report stands below the title box's rows, the
# reason last.
tr -d '\r' < "$SCENARIO_DIR/SCREEN.TXT" | sed -n '21,24p' | sed 's/ *$//' > "$SCENARIO_DIR/REPORT.TXT"
expect_file REPORT.TXT "The file name you entered is invalid.
Result = 0
Filename = NODIR\\NEW.KEY
The directory does not exist."
expect_file RC40.TXT "1"
expect_file MODE40.TXT "01"
tr -d '\r' < "$SCENARIO_DIR/SCREEN40.TXT" | sed -n '21,24p' | sed 's/ *$//' > "$SCENARIO_DIR/REPORT40.TXT"
expect_file REPORT40.TXT "The file name you entered is invalid.
Result = 0
Filename = NUL
The name is a directory or a device."
expect_file PLAIN.TXT "3B00>3C00
3C00>3C00"
expect_file ENHANCED.TXT "8600>4700"
expect_file AFTER.TXT "3B00>3B00"
scenario_end
