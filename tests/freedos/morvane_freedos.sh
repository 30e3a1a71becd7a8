#!/bin/sh
# MORVANE with real keystrokes on FreeDOS's FAT floppy. A new file: a
# description and F1 -> Gray Up Arrow, F10, Enter: the file byte for byte.
# A key file made read-only by DOS: the save over it fails, the prompt comes
# back with the message, and a new name saves the edits; the read-only file
# keeps its bytes and its attribute, and no other file is left. Esc: at the
# name prompt (nothing created), in the substitute list and the function-key
# list of a new file (nothing saved), and after a failed save (exit code 1).
# Hidden and system key files (attributes set by DOS): refused as names at
# start, with the reason, and a save under a hidden file's name fails and leaves it alone.
# Each step waits for the screen it types into: the editor drops what is
# typed while its title shows.
#   morvane_freedos.sh MORVANE.EXE SETATTR.COM SCRDUMP.EXE kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
scenario_begin "$1" "$2" "$3"
kbdfile=$4
make_key_file "$SCENARIO_DIR/OLD.KEY" "old file" "F2 = F3" || exit 1
make_key_file "$SCENARIO_DIR/HID.KEY" "hidden" "F1 = F2" || exit 1
make_key_file "$SCENARIO_DIR/SYS.KEY" "system" "F1 = F2" || exit 1
bytes() { od -An -tx1 "$SCENARIO_DIR/$1"; }
old=$(bytes OLD.KEY); hidden=$(bytes HID.KEY); system=$(bytes SYS.KEY)

scenario_batch "@echo off" "SETATTR 01 OLD.KEY > NUL" "SETATTR 02 HID.KEY > NUL" "SETATTR 04 SYS.KEY > NUL"
for name in HID SYS; do
    scenario_batch "MORVANE $name.KEY"
    errorlevel_lines "$name" "RC_$name.TXT"
    scenario_batch "SCRDUMP > SCR_$name.TXT"
done
scenario_batch "echo new" "MORVANE NEW.KEY"
errorlevel_lines new RC_NEW.TXT
scenario_batch "echo locked" "MORVANE OLD.KEY"
errorlevel_lines locked RC_LOCK.TXT
scenario_batch "echo noname" "MORVANE"
errorlevel_lines noname RC_NONA.TXT
scenario_batch "echo leave" "MORVANE LEFT.KEY"
errorlevel_lines leave RC_LEFT.TXT
scenario_batch "echo giveup" "MORVANE OLD.KEY"
errorlevel_lines giveup RC_GIVE.TXT
scenario_batch "echo hidsave" "MORVANE NEW3.KEY"
errorlevel_lines hidsave RC_HSAV.TXT
scenario_batch "SETATTR .. OLD.KEY > AT_OLD.TXT" "SETATTR .. HID.KEY > AT_HID.TXT" "SETATTR .. SYS.KEY > AT_SYS.TXT" \
               "DIR$dir_bare > DIR.TXT"

desc="@Enter File Description"
list="@want to change"
sub="@want to substitute"
save="@Enter Output File Name"
failed="@could not be saved"
down15="DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN"
# New: the description, F1 -> the 16th substitute (Gray Up Arrow), F10, Enter.
# Locked: "edited file" over the loaded description (the field overwrites),
# F2 -> the first substitute (White Home), F10, Enter fails;
# "new2.key" typed over the name saves. No name: Esc at the prompt (its own
# text, not an echoed marker, which a fast DOS may clear too soon). Leave:
# Esc at the description goes on, Enter picks F1, Esc in the substitute list,
# Esc in the function-key list. Give up: F10, Enter fails, Esc. Hidden
# save: F10, "hid.key" over the name fails, Esc.
# shellcheck disable=SC2086
scenario_run_typing 120 @new "$desc" "'typed in freedos" ENTER "$list" ENTER "$sub" $down15 ENTER "$list" F10 \
        "$save" ENTER \
    @locked "$desc" "'edited file" ENTER "$list" DOWN ENTER "$sub" ENTER "$list" F10 "$save" ENTER "$failed" \
        "'new2.key" ENTER \
    "@Enter Input File Name" ESC \
    @leave "$desc" "'not kept" ESC "$list" ENTER "$sub" ESC "$list" ESC \
    @giveup "$desc" ENTER "$list" F10 "$save" ENTER "$failed" ESC \
    @hidsave "$desc" ENTER "$list" F10 "$save" "'hid.key" ENTER "$failed" ESC

expect_file RC_NEW.TXT 0
make_key_file "$SCENARIO_DIR/NEW.EXP" "typed in freedos" "F1 = Gray Up Arrow" || exit 1
if cmp "$SCENARIO_DIR/NEW.EXP" "$SCENARIO_DIR/NEW.KEY"; then echo "ok: NEW.KEY byte for byte"; else
    echo "FAIL: NEW.KEY"; od -An -tx1 "$SCENARIO_DIR/NEW.KEY" 2>&1 | head -8; failures=$((failures + 1)); fi
expect_file RC_LOCK.TXT 0
make_key_file "$SCENARIO_DIR/NEW2.EXP" "edited file" "F2 = White Home" || exit 1
if cmp "$SCENARIO_DIR/NEW2.EXP" "$SCENARIO_DIR/NEW2.KEY"; then echo "ok: NEW2.KEY, the edits after the failed save"; else
    echo "FAIL: NEW2.KEY"; od -An -tx1 "$SCENARIO_DIR/NEW2.KEY" 2>&1 | head -8; failures=$((failures + 1)); fi
expect_text "the read-only OLD.KEY as it was" "$(bytes OLD.KEY)" "$old"
expect_file AT_OLD.TXT 01
for name in HID SYS; do
    expect_file "RC_$name.TXT" 1
    expect_text "MORVANE $name.KEY refused" "$(screen_line "SCR_$name.TXT" 21)" "The file name you entered is invalid."
    expect_text "why $name.KEY was refused" "$(screen_line "SCR_$name.TXT" 24)" "The name is a hidden or system file."
done
expect_file RC_HSAV.TXT 1
expect_text "the hidden file as it was" "$(bytes HID.KEY)" "$hidden"
expect_text "the system file as it was" "$(bytes SYS.KEY)" "$system"
expect_file AT_HID.TXT 02
expect_file AT_SYS.TXT 04
expect_file RC_NONA.TXT 0
expect_file RC_LEFT.TXT 0
expect_file RC_GIVE.TXT 1
# DIR lists no hidden or system file; the floppy's own files are left out.
floppy_names > "$SCENARIO_DIR/.floppy"
files=$(dir_names DIR.TXT | grep -v -x -F -f "$SCENARIO_DIR/.floppy" | grep -v '\.TXT$' | sort | tr '\n' ' ')
expect_text "no other file on the floppy" "$files" \
    "$(printf '%s\n' MORVANE.EXE NEW.KEY NEW2.KEY OLD.KEY RUN.BAT SCRDUMP.EXE SETATTR.COM | sort | tr '\n' ' ')"
scenario_end
