#!/bin/sh
# Benchmark (not a test): how often DOSBox-X itself aborts (dosboxx_run.js
# exit status 3) on the batch that installs VORTREL high, unloads it,
# installs it with /L and unloads it, with MCBLIST's chain redirected into a
# file after each step, and on the same batch without the VORTREL lines.
# Each batch is run RUNS times (default 24), two emulators at a time, with
# no helper between it and the runner (one redirection per MCBLIST line).
#   abort_rate.sh VORTREL.EXE MCBLIST.EXE kbdfile [RUNS]
# ABORT_PIN (e.g. "taskset -c 5") runs the emulators under that command: two
# on one core starve them as a loaded machine does, which is when the abort
# shows.
. "$(dirname "$0")/../dosbox/scenario.sh"  # make_key_file, put_key_code only
here=$(cd "$(dirname "$0")" && pwd)
vortrel=$1 mcblist=$2 kbdfile=$3 runs=${4:-24}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# rate NAME LINE...: the batch of those lines (after @echo off), RUNS times.
rate() {
    name=$1; shift
    n=0 aborted=0
    while [ $n -lt "$runs" ]; do
        for k in 1 2; do
            d=$work/$name$k
            rm -rf "$d"; mkdir -p "$d"
            cp "$vortrel" "$d/VORTREL.EXE"; cp "$mcblist" "$d/MCBLIST.EXE"
            make_key_file "$d/FIRST.KBD" rate && put_key_code "$d/FIRST.KBD" 3B 2C1A || exit 1
            printf '%s\r\n' "@echo off" "$@" > "$d/RUN.BAT"
            (${ABORT_PIN:-} node "$here/dosboxx_run.js" "$d" RUN.BAT > "$d.out" 2>&1; echo $? > "$d.rc") &
        done
        wait
        for k in 1 2; do [ "$(cat "$work/$name$k.rc")" = 3 ] && aborted=$((aborted + 1)); done
        n=$((n + 2))
    done
    printf '%-40s %3d of %d runs aborted\n' "$name" "$aborted" "$n"
}
rate "with VORTREL" "VORTREL FIRST.KBD" "MCBLIST > M1.TXT" "VORTREL -u" "MCBLIST > M2.TXT" \
    "VORTREL /L FIRST.KBD" "MCBLIST > M3.TXT" "VORTREL -u" "MCBLIST > M4.TXT"
rate "without VORTREL" "MCBLIST > M1.TXT" "MCBLIST > M2.TXT" "MCBLIST > M3.TXT" "MCBLIST > M4.TXT"
