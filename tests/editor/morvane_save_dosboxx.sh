#!/bin/sh
# MORVANE.EXE saving in DOSBox-X, typed at the real keyboard: a save that
# fails (the name is a directory's) brings the output prompt back with the
# name as typed and the edits kept, so that the next try (the name completed)
# saves them; Esc after a failure leaves without saving, exit status 1; and no
# save touches a file beside its target, whatever its name.
#   morvane_save_dosboxx.sh MORVANE.EXE kbdfile
. "$(dirname "$0")/../dosboxx/scenario.sh"
scenario_begin "$1"
kbdfile=$2
# OLD.KEY: F2 gives F3. The user's own files under the names the save once
# used for itself.
make_key_file "$SCENARIO_DIR/OLD.KEY" "old file" "F2 = F3" || exit 1
make_key_file "$SCENARIO_DIR/MORVANE.\$\$N" "user file n" && put_key_code "$SCENARIO_DIR/MORVANE.\$\$N" 3B 1E61 || exit 1
make_key_file "$SCENARIO_DIR/MORVANE.\$\$O" "user file o" && put_key_code "$SCENARIO_DIR/MORVANE.\$\$O" 3B 3062 || exit 1
mkdir "$SCENARIO_DIR/SUBDIR"
# What the first run saves: F1 set to White Up Arrow (kept off drive C:).
expected_dir=$(mktemp -d) || exit 1
trap 'rm -rf "$SCENARIO_DIR" "$expected_dir"' EXIT
expected=$expected_dir/EXPECTED.KEY
make_key_file "$expected" x "F1 = White Up Arrow" "F2 = F3" || exit 1
table() { tail -c 164 "$1" | od -An -tx1; }
before=$(for f in 'MORVANE.$$N' 'MORVANE.$$O'; do od -An -tx1 "$SCENARIO_DIR/$f"; done)
old_table=$(table "$SCENARIO_DIR/OLD.KEY")

scenario_batch "@echo off" "echo first" "MORVANE OLD.KEY"
errorlevel_lines first RC1.TXT
scenario_batch "echo second" "MORVANE OLD.KEY"
errorlevel_lines second RC2.TXT
scenario_batch "echo third" "MORVANE OLD.KEY"
errorlevel_lines third RC3.TXT
# The guest's own view at the end (a file deleted in the guest would stay in
# the folder, which is only written back): the names on C: and copies of the
# user's files. JSDOS~1 is the emulator's own folder.
scenario_batch "DIR /B > DIR.TXT" "COPY MORVANE.\$\$N USER_N.CPY" "COPY MORVANE.\$\$O USER_O.CPY"
# Each session types once the title has made way for the editor's first
# screen (~2). First: F10 saves OLD.KEY over itself. Second: F1 -> White Up Arrow, F10,
# "subdir" over "OLD.KEY" (Del takes the Y): the save fails; End, ".key",
# Enter: saved as SUBDIR.KEY. Third: the same failure, then Esc.
scenario_run_typing 90 @first ~2 ENTER F10 ENTER \
    @second ~2 ENTER ENTER DOWN ENTER F10 "'subdir" DEL ENTER +1000 END "'.key" ENTER \
    @third ~2 ENTER F10 "'subdir" DEL ENTER +1000 ESC

expect_file RC1.TXT "0"
expect_file RC2.TXT "0"
expect_file RC3.TXT "1"
expect_text "OLD.KEY saved over itself" "$(table "$SCENARIO_DIR/OLD.KEY")" "$old_table"
expect_text "the edits saved after the failure (SUBDIR.KEY)" "$(table "$SCENARIO_DIR/SUBDIR.KEY" 2>&1)" "$(table "$expected")"
after=$(for f in USER_N.CPY USER_O.CPY; do od -An -tx1 "$SCENARIO_DIR/$f"; done)
expect_text "no file but the target changed" "$after" "$before"
files=$(tr -d '\r' < "$SCENARIO_DIR/DIR.TXT" | tr 'a-z' 'A-Z' | grep -v -e '\.TXT$' -e '\.CPY$' -e '^JSDOS' | sort | tr '\n' ' ')
expected_files=$(printf '%s\n' MORVANE.EXE 'MORVANE.$$N' 'MORVANE.$$O' OLD.KEY RUN.BAT SUBDIR SUBDIR.KEY | sort | tr '\n' ' ')
expect_text "nothing else on C:" "$files" "$expected_files"
scenario_end
