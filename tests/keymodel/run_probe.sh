#!/bin/sh
# Runs KMPROBE.EXE in DOSBox and compares its output with the host build's.
# usage: run_probe.sh HOST_PROBE KMPROBE.EXE
. "$(dirname "$0")/../dosbox/scenario.sh"
host=$1; exe=$2
scenario_begin "$exe"
scenario_batch "KMPROBE > OUT.TXT"
dir=$SCENARIO_DIR
"$host" > "$dir/host.txt" || { echo "host probe failed" >&2; exit 1; }
scenario_run 60
[ -f "$dir/OUT.TXT" ] || { echo "the DOS probe wrote nothing" >&2; exit 1; }
if ! cmp -s "$dir/host.txt" "$dir/OUT.TXT"; then
    echo "DOS and host results differ:" >&2
    diff "$dir/host.txt" "$dir/OUT.TXT" | head -40 >&2
    exit 1
fi
echo "DOS and host agree ($(wc -l < "$dir/host.txt") lines)"
