#!/bin/sh
# QEMU for measurements, in the runner's place (FREEDOS_QEMU naming this
# script): qemu-system-i386 with the runner's arguments and MEASURE_QEMU_ARGS
# (e.g. "-icount shift=7,align=on"), limited to FREEDOS_SECONDS (+5) of wall
# time even should the runner itself be stopped.
#   MEASURE_LOG=FILE  the guest's writes to the speaker port 61h, to the marker
#                     port E9h and into text video memory, one "SECONDS WHAT
#                     VALUE" line each (WHAT: 61h, E9h or video), from QEMU's
#                     trace with host time stamps
#   MEASURE_CPU=FILE  the host CPU seconds QEMU used, user and system together
qemu=${MEASURE_QEMU:-qemu-system-i386}
trace=
if [ -n "${MEASURE_LOG:-}" ]; then
    trace=$(mktemp "${TMPDIR:-/tmp}/qemu_trace.XXXXXX") || exit 1
    set -- -msg timestamp=on -trace memory_region_ops_write -D "$trace" "$@"
fi
# shellcheck disable=SC2086  # the extra arguments are words
timeout --kill-after=2 $((${FREEDOS_SECONDS:-60} + 5)) "$qemu" ${MEASURE_QEMU_ARGS:-} "$@"
status=$?
if [ -n "${MEASURE_CPU:-}" ]; then
    times > "$MEASURE_CPU.times"   # in this shell: a pipe would run it in a child that has none
    awk 'NR == 2 { split($1, u, "m"); split($2, s, "m"); printf "%.2f\n", u[1] * 60 + u[2] + s[1] * 60 + s[2] }' "$MEASURE_CPU.times" > "$MEASURE_CPU"
    rm -f "$MEASURE_CPU.times"
fi
if [ -n "$trace" ]; then
    awk '/memory_region_ops_write/ {
        at = $0; sub(/:memory_region_ops_write.*/, "", at); sub(/.*@/, "", at)
        if ($0 ~ /name .vga-lowmem./) { print at, "video", 0; next }
        if ($0 ~ /addr 0x61 value/ && $0 ~ /name .pcspk./) { v = $0; sub(/.*value 0x/, "", v); sub(/ .*/, "", v); print at, "61h", v; next }
        if ($0 ~ /addr 0xe9 value/) { v = $0; sub(/.*value 0x/, "", v); sub(/ .*/, "", v); print at, "E9h", v }
    }' "$trace" > "$MEASURE_LOG"
    rm -f "$trace"
fi
exit $status
