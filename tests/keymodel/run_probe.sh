#!/bin/sh
# Runs KMPROBE.EXE in DOSBox and compares its output with the host build's.
# usage: run_probe.sh HOST_PROBE KMPROBE.EXE DOSBOX_RUN_SH
host=$1; exe=$2; dosbox_run=$3
dir=$(mktemp -d) || exit 1
trap 'rm -rf "$dir"' EXIT
cp "$exe" "$dir/KMPROBE.EXE" || exit 1
printf 'KMPROBE > OUT.TXT\r\n' > "$dir/RUN.BAT"
"$host" > "$dir/host.txt" || { echo "host probe failed" >&2; exit 1; }
sh "$dosbox_run" "$dir" RUN.BAT 60 || exit 1
[ -f "$dir/OUT.TXT" ] || { echo "the DOS probe wrote nothing" >&2; exit 1; }
if ! cmp -s "$dir/host.txt" "$dir/OUT.TXT"; then
    echo "DOS and host results differ:" >&2
    diff "$dir/host.txt" "$dir/OUT.TXT" | head -40 >&2
    exit 1
fi
echo "DOS and host agree ($(wc -l < "$dir/host.txt") lines)"
