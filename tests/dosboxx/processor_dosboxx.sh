#!/bin/sh
# On a processor older than the 386 every program of the project ends at once
# with one line through DOS and exit code 1, hooks nothing and keeps no memory;
# the batch file goes on.
#   processor_dosboxx.sh CPUTYPE VORTREL.EXE MORVANE.EXE KEYCODES.EXE MEMSTATE.COM kbdfile
. "$(dirname "$0")/scenario.sh"
SCENARIO_CPU=$1 kbdfile=$6
scenario_begin "$2" "$3" "$4" "$5"
make_key_file "$SCENARIO_DIR/T1.KBD" test "F1 = F2" || exit 1
scenario_batch "@echo off" "MEMSTATE > MEM0.TXT"
# Each run's output goes to NAME.TXT, its exit code to RC_NAME.TXT (8.3 names, GOTO labels of at most 8 letters).
for run in "VORTREL:NOARG" "VORTREL T1.KBD:FILE" "VORTREL -u:UNLD" "MORVANE NEW.KEY:EDIT" \
           "KEYCODES 3B00:KEYS"; do
    command=${run%%:*}; name=${run##*:}
    scenario_batch "$command > $name.TXT"
    errorlevel_lines "$name" "RC_$name.TXT"
done
scenario_batch "MEMSTATE > MEM1.TXT" "echo batch goes on > GOESON.TXT"
scenario_run

line="This program needs an 80386 or later processor."
for name in NOARG FILE UNLD EDIT KEYS; do
    expect_file "$name.TXT" "$line"
    expect_file "RC_$name.TXT" "1"
done
expect_file GOESON.TXT "batch goes on"
[ -f "$SCENARIO_DIR/NEW.KEY" ] && { echo "FAIL: MORVANE created NEW.KEY"; failures=$((failures + 1)); }
# The largest free block and the vectors are as before: nothing stayed.
expect_file MEM1.TXT "$(tr -d '\r' < "$SCENARIO_DIR/MEM0.TXT")"
grep -q '^largest=[0-9A-F]\{4\} int16=' "$SCENARIO_DIR/MEM0.TXT" || { echo "FAIL: MEMSTATE"; failures=$((failures + 1)); }
scenario_end
