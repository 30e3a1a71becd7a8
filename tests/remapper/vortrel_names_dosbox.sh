#!/bin/sh
# VORTREL in DOSBox (and, with SCENARIO_HELPERS naming the DOSBox-X helpers, in
# DOSBox-X) with names that are no key file: the devices NUL, CON, PRN and AUX
# are refused with "The file name was invalid." and exit code 1 before
# anything is read (CON or AUX would wait for input), and the copy installed
# before them stays resident with its table. In DOSBox-X, which has the
# attributes: a hidden key file is refused too, and a key file on a read-only
# drive installs.
#   vortrel_names_dosbox.sh VORTREL.EXE KEYCODES.EXE SCRDUMP.EXE MCBLIST.EXE kbdfile [HIDE.COM]
# (HIDE.COM, tests/dosboxx/fixtures: for DOSBox-X, whose ATTRIB aborts it now and then)
. "${SCENARIO_HELPERS:-$(dirname "$0")/../dosbox/scenario.sh}"
scenario_begin "$1" "$2" "$3" "$4" ${6:+"$6"}
kbdfile=$5
make_key_file "$SCENARIO_DIR/FIRST.KBD" test && put_key_code "$SCENARIO_DIR/FIRST.KBD" 3B 2C1A || exit 1
refused="NUL CON PRN AUX"
if command -v scenario_run_typing > /dev/null; then
    refused="$refused HIDDEN.KBD"
    make_key_file "$SCENARIO_DIR/HIDDEN.KBD" test "F1 = F4" || exit 1
    mkdir "$SCENARIO_DIR/LOCKED" && make_key_file "$SCENARIO_DIR/LOCKED/LOCKED.KBD" test "F1 = F3" || exit 1
    scenario_batch "@echo off" "HIDE 1 HIDDEN.KBD" "MOUNT D LOCKED -ro > NUL"
    locked=D:LOCKED.KBD
else
    # DOSBox keeps no attributes; a file without write permission stands in
    # for read-only (which a run as root does not feel).
    make_key_file "$SCENARIO_DIR/LOCKED.KBD" test "F1 = F3" || exit 1
    chmod a-w "$SCENARIO_DIR/LOCKED.KBD"
    scenario_batch "@echo off"
    locked=LOCKED.KBD
fi

scenario_batch "VORTREL FIRST.KBD"
errorlevel_lines first RC_FIRST.TXT
n=0
for name in $refused; do
    n=$((n + 1))
    scenario_batch "CLS" "VORTREL $name"
    errorlevel_lines "refused$n" "RC_$n.TXT"
    scenario_batch "SCRDUMP > SCR_$n.TXT"
done
scenario_batch "KEYCODES 3B00 > KEYS_OLD.TXT" \
               "MCBLIST > MCB_OLD.TXT" \
               "VORTREL $locked"
errorlevel_lines locked RC_RO.TXT
scenario_batch "KEYCODES 3B00 > KEYS_NEW.TXT" \
               "VORTREL -u"
scenario_run 60

# The line below the banner box (the message), trailing blanks and CR removed.
message() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk 'shown { print; exit } /^\310/ { shown = 1 }' | sed 's/ *$//'; }
copies() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk '$4 == "RT" && $5 == "VRTL" { print $3 }'; }

expect_file RC_FIRST.TXT "0"
n=0
for name in $refused; do
    n=$((n + 1))
    expect_file "RC_$n.TXT" "1"
    expect_text "$name refused" "$(message "SCR_$n.TXT")" "The file name was invalid."
done
expect_file KEYS_OLD.TXT "3B00>2C1A"
expect_text "the first copy still resident" "$(copies MCB_OLD.TXT | wc -l)" "1"
expect_file RC_RO.TXT "0"
expect_file KEYS_NEW.TXT "3B00>3D00"
scenario_end
