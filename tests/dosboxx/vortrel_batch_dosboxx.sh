#!/bin/sh
# A batch that installs VORTREL high, unloads it, installs it with /L and
# unloads it again, with the memory chain listed (MCBLIST) after each step,
# run 12 times, two emulators at a time. Each run must end: the emulator's
# abort when a program with redirected output ends (dosboxx_run.js) is not
# to come back through the programs, and the scenario helpers collect what
# the batch's lines redirect through one redirection of the whole batch.
# Each run: the copy in upper memory, then none, then one in conventional
# memory, then none, and the chain as before.
#   vortrel_batch_dosboxx.sh VORTREL.EXE MCBLIST.EXE kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
kbdfile=$3 runs=${BATCH_RUNS:-12}
results=$(mktemp -d) || exit 1
trap 'rm -rf "$results"' EXIT

one_run() {
    scenario_begin "$1" "$2"
    make_key_file "$SCENARIO_DIR/FIRST.KBD" batch && put_key_code "$SCENARIO_DIR/FIRST.KBD" 3B 2C1A || exit 1
    scenario_batch "@echo off" "MCBLIST > M0.TXT" "VORTREL FIRST.KBD" "MCBLIST > M1.TXT" "VORTREL -u" \
        "MCBLIST > M2.TXT" "VORTREL /L FIRST.KBD" "MCBLIST > M3.TXT" "VORTREL -u" "MCBLIST > M4.TXT"
    scenario_run 60
    copies() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk '$4 == "RT" && $5 == "VRTL" { print $1 }'; }
    place() { c=$(copies "$1"); [ -n "$c" ] && memory_of "$c" || echo none; }
    expect_text "installed high" "$(place M1.TXT)" "upper memory"
    expect_text "unloaded" "$(place M2.TXT)" none
    expect_text "installed low with /L" "$(place M3.TXT)" "conventional memory"
    expect_text "unloaded again" "$(place M4.TXT)" none
    expect_chain "the chain as before" M4.TXT M0.TXT
    scenario_end
}

n=0
while [ $n -lt "$runs" ]; do
    for k in 1 2; do
        n=$((n + 1))
        [ $n -le "$runs" ] || break
        ( (one_run "$@" > "$results/run$n.txt" 2>&1); echo $? > "$results/run$n.rc") &
    done
    wait
done
failed=0
for n in $(seq "$runs"); do
    if [ "$(cat "$results/run$n.rc")" = 0 ]; then echo "ok: run $n"; else
        echo "FAIL: run $n"; sed 's/^/    /' "$results/run$n.txt"; failed=$((failed + 1)); fi
done
echo "$((runs - failed)) of $runs runs passed"
[ $failed -eq 0 ]
