#!/bin/sh
# MORVANE with real keystrokes on an independent DOS: keypad "/" and the
# keypad Enter in the fields, names against DOS's name rule, the question
# before a file that is no key file is replaced, and the reason under a failed
# save. SNAP.COM writes the screen to SNAPn.TXT at each Alt+F12, so that what
# the editor shows while it waits can be read back.
#   morvane_keys_names_dosbox.sh MORVANE.EXE SCRDUMP.EXE SNAP.COM
# DOSBox-X by default; SCENARIO_HELPERS names another DOS's helpers (their
# scenario_run_typing types the same keys). Where that DOS has no MOUNT,
# SCENARIO_NO_MOUNT=1 leaves out the read-only drive.
LC_ALL=C; export LC_ALL
. "${SCENARIO_HELPERS:-$(dirname "$0")/../dosboxx/scenario.sh}"
scenario_begin "$1" "$2" "$3"
mkdir "$SCENARIO_DIR/SUB" "$SCENARIO_DIR/SUBDIR" "$SCENARIO_DIR/LOCKED"
printf '@echo off\r\nver\r\n' > "$SCENARIO_DIR/B.BAT"
head -c 65536 /dev/urandom > "$SCENARIO_DIR/BIG.DAT"
big=$(od -An -tx1 "$SCENARIO_DIR/BIG.DAT" | md5sum)

scenario_batch "@echo off" "SNAP" "DIR$dir_bare > DIR0.TXT"
[ -n "$SCENARIO_NO_MOUNT" ] || scenario_batch "MOUNT D LOCKED -ro > NUL"
# SCENARIO_SESSIONS picks sessions (all by default; the checks of the others
# then fail), to see one of them alone.
sessions=${SCENARIO_SESSIONS:-slash names bell batch big fail}
for session in $sessions; do
    case $session in
    slash | bell) program=MORVANE ;;
    names) program="MORVANE Q" ;;
    batch) program="MORVANE K.KBD" ;;
    big) program="MORVANE BIG.DAT" ;;
    fail) program="MORVANE F" ;;
    esac
    scenario_batch "echo $session" "$program"
    errorlevel_lines "$session" "RC_$(echo $session | tr a-z A-Z).TXT"
    [ $session = bell ] && scenario_batch "SCRDUMP > SCR_BELL.TXT"
done
scenario_batch "DIR$dir_bare > DIR.TXT"

# The keys, one a line. Keys typed while the title shows are dropped: each
# session types once the editor's first screen (a prompt box) is there.
# DOSBox-X's runner waits for the session's marker on the DOS console, then
# for two changes of the screen (the title, then the box). FreeDOS's runner
# reads the text screen, where the marker is gone as soon as the editor
# starts: it waits for the box's title, which differs from the one the
# session before ended with.
nl='
'
keys=""
add() { [ -n "$skip" ] || for key in "$@"; do keys="$keys$key$nl"; done; }
session() {
    skip=x
    for picked in $sessions; do [ "$picked" = "$1" ] && skip=""; done
    if command -v freedos_report > /dev/null; then
        case $1 in
        slash | bell | big) add "@  Enter Input" ;;
        *) add "@  Enter File Description" ;;
        esac
    else
        add "@$1" "~2"
    fi
}
session slash
add "'sub" KP/ "'x.kbd" KPENTER "'a" KP/ "'b" CTRL+RIGHT F10 KPENTER
# Refused output names, each at least as long as the one before, so that
# typing it over the field replaces the name whole.
session names
add ENTER F10
for name in .kbd x.k.b x..kbd 'a|b.kbd' 'a"b.kbd' 'a b.kbd'; do add "'$name" ENTER +700; done
add ALT+F12 ESC
session bell
add "'a" CTRL+G "'b.kbd" ENTER
session batch
add ENTER F10 "'b.bat" ENTER ALT+F12 ESC ENTER ENTER
session big
add ALT+F12 ENTER ENTER F10 ENTER ALT+F12 "'n" "'new.kbd" ENTER
# Output names that fail, in the same way; a snapshot after each.
session fail
add ENTER F10
set -- con subdir q:f.kbd
[ -n "$SCENARIO_NO_MOUNT" ] || set -- "$@" d:f.kbd
for name in "$@" 'nodir\f.kbd'; do add "'$name" ENTER +700 ALT+F12; done
add ESC
IFS=$nl
set -f
# shellcheck disable=SC2086
scenario_run_typing 150 $keys
unset IFS
set +f

drive_file() { find "$SCENARIO_DIR" -maxdepth 2 -ipath "$SCENARIO_DIR/$1" | head -1; }
snap_lines() { tr -d '\r' < "$SCENARIO_DIR/SNAP$1.TXT" 2>/dev/null | sed -n "$2,$3p" | sed 's/ *$//'; }
# The output field: columns 4 to 73 of row 11.
snap_field() { tr -d '\r' < "$SCENARIO_DIR/SNAP$1.TXT" 2>/dev/null | sed -n 12p | cut -c5-74 | sed 's/ *$//'; }

# Keypad "/" typed "/" in the name and the description; the keypad Enter and
# Ctrl+Right (as on the keypad) ended the fields.
expect_file RC_SLASH.TXT "0"
saved=$(drive_file 'SUB/X.KBD')
expect_text "keypad / made a path" "$(basename "${saved:-none}" | tr a-z A-Z)" "X.KBD"
expect_text "keypad / in the description" "$(od -An -c -N4 "${saved:-/dev/null}" | tr -s ' ')" " a / b \\0"
# Names against the rule: every try refused, nothing created.
expect_file RC_NAMES.TXT "1"
expect_text "the last refused name" "$(snap_field 0)" "a b.kbd"
expect_text "its reason" "$(snap_lines 0 16 17)" "    The key file could not be saved.
    The name is against the rule for file names."
expect_file RC_BELL.TXT "1"
expect_text "Ctrl+G in a name refused" "$(screen_line SCR_BELL.TXT 12)" "    The file name you entered is invalid."
# The batch file: asked about, kept through Esc, replaced after Enter.
expect_file RC_BATCH.TXT "0"
expect_text "B.BAT in the field" "$(snap_field 1)" "b.bat"
expect_text "the question about B.BAT" "$(snap_lines 1 16 17)" "    b.bat is not a key file.
    Enter replaces it, any other key edits the name."
expect_text "B.BAT replaced after Enter" "$(wc -c < "$SCENARIO_DIR/B.BAT")" "212"
# The 64 KB file: asked about when it is opened (Enter edits it) and
# before it is replaced, kept when the name was edited.
expect_file RC_BIG.TXT "0"
expect_text "the question before BIG.DAT is opened" "$(snap_lines 2 16 17)" "    BIG.DAT is not a key file (65536 bytes).
    Enter edits it as one, any other key gives the name prompt."
expect_text "the question about BIG.DAT" "$(snap_lines 3 16 16)" "    BIG.DAT is not a key file."
expect_text "BIG.DAT kept its bytes" "$(od -An -tx1 "$SCENARIO_DIR/BIG.DAT" | md5sum)" "$big"
expect_text "the edits saved as NEW.KBD" "$(wc -c < "$(drive_file NEW.KBD)")" "212"
# Each failed save says why under the failure line.
expect_file RC_FAIL.TXT "1"
# SNAP4 onwards, one for each name of the last session.
expect_reasons() {
    n=4
    for reason in "$@"; do
        expect_text "reason in SNAP$n" "$(snap_lines $n 16 17)" "    The key file could not be saved.
    $reason"
        n=$((n + 1))
    done
}
if [ -n "$SCENARIO_NO_MOUNT" ]; then
    expect_reasons "The name is a directory or a device." "The name is a directory or a device." \
        "The drive is not ready or does not exist." "The directory does not exist."
else
    expect_reasons "The name is a directory or a device." "The name is a directory or a device." \
        "The drive is not ready or does not exist." "The disk is write-protected." "The directory does not exist."
fi
# The names on the drive as the guest sees them, without the scenario's own
# text files (and the emulator's folder JSDOS~1).
listing() { dir_names "$1" | grep -v -e '\.TXT$' -e '^JSDOS' | sort; }
expect_text "nothing but NEW.KBD added" "$(listing DIR.TXT | tr '\n' ' ')" "$( (listing DIR0.TXT; echo NEW.KBD) | sort | tr '\n' ' ')"
scenario_end
