#!/bin/sh
# Benchmark (not a test), in FreeDOS on SeaBIOS in QEMU:
# 1. what waiting for a key costs the host: QEMU's CPU seconds for a boot and
#    then IDLE_SECONDS (default 10) of a program waiting, beside a plain
#    INT 16h 00h read, the BIOS's own wait; min and median of 3 runs;
# 2. the error beep and MORVANE's title, from QEMU's log of the guest's port
#    and video writes, at full speed and at about 8 million instructions a
#    second (-icount shift=7,align=on).
# Both parts for each FreeDOS floppy: FDBOOT.IMG (FREEDOS_IMAGE, real mode)
# and FDJEMM.IMG (FREEDOS_V86_IMAGE, under the V86 memory manager, where the
# monitor traps HLT). With FREEDOS_PROBE (PLATFORM.COM) each run proves that
# the floppy boots what its rows say.
#   idle_bench.sh VORTREL.EXE MORVANE.EXE KEYCODES.EXE kbdfile
# Without QEMU, mtools or node it says so and ends; a missing floppy is skipped.
here=$(cd "$(dirname "$0")" && pwd)
for tool in qemu-system-i386 mcopy node timeout; do
    command -v "$tool" >/dev/null 2>&1 || { echo "idle_bench: skipped, $tool is not installed"; exit 0; }
done
# floppy_image VARIABLE FILE: the image VARIABLE names, else FILE from ../shared/freedos.
floppy_image() {
    eval "image=\${$1:-}"
    [ -n "$image" ] || for image in "$here/../../../shared/freedos/$2"; do
        [ -f "$image" ] && break
    done
    echo "$image"
}
. "$here/measure.sh"

vortrel=$1 morvane=$2 keycodes=$3 kbdfile=$4
idle=${IDLE_SECONDS:-10}
work=$(mktemp -d "${TMPDIR:-/tmp}/idle_bench.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
printf 'description = bench\nF1 = F2\n' | "$kbdfile" make "$work/T.KBD" || exit 1

# batch DIR LINE;LINE...: DIR/RUN.BAT with those lines after @echo off.
batch() { printf '@echo off;%s;' "$2" | tr ';' '\n' | sed 's/$/\r/' > "$1/RUN.BAT"; }

# row NAME LINE;LINE... KEY...: three runs side by side, "min median" seconds.
row() {
    name=$1 batch=$2; shift 2
    for n in 1 2 3; do
        measure_files "$work/run$n" "$vortrel" "$morvane" "$keycodes" "$work/T.KBD" || exit 1
        batch "$work/run$n" "$batch"
        MEASURE_NO_LOG=1 measure_run "$work/run$n" $((idle + 60)) "$@" &
    done
    wait
    for n in 1 2 3; do cat "$work/run$n.cpu" 2>/dev/null || echo 999; done | sort -n | awk -v name="$name" -v plain="${plain:-}" '
        { t[NR] = $1 }
        END { ratio = plain > 0 ? sprintf("%.2f", t[2] / plain) : "-"
              printf "%-48s %8.2f %8.2f %10s\n", name, t[1], t[2], ratio }'
}
median_of_row() { awk '{ print $(NF - 1) }'; }

# bench_floppy: both parts on the floppy FREEDOS_IMAGE names.
bench_floppy() {
plain=
echo "idle: QEMU's host CPU seconds for the boot and ${idle} s of waiting (3 runs)"
printf '%-48s %8s %8s %10s\n' "program waiting for a key" min median "x plain"
line=$(row "plain INT 16h 00h read" "echo waiting;PLAIN" @waiting +$((idle * 1000)) ENTER)
echo "$line"
plain=$(echo "$line" | median_of_row)
resident="VORTREL T.KBD;"
row "the same, VORTREL resident" "${resident}echo waiting;PLAIN" @waiting +$((idle * 1000)) ENTER
row "KEYCODES /E" "KEYCODES /E" "@Press keys" +$((idle * 1000)) ESC
row "MORVANE, description field" "MORVANE T.KBD" "@Enter File Description" +$((idle * 1000)) ESC +300 ESC
row "MORVANE, function-key list" "MORVANE T.KBD" "@Enter File Description" ENTER +$((idle * 1000)) ESC
row "MORVANE, description field, VORTREL resident" "${resident}MORVANE T.KBD" \
    "@Enter File Description" +$((idle * 1000)) ESC +300 ESC
row "MORVANE, function-key list, VORTREL resident" "${resident}MORVANE T.KBD" \
    "@Enter File Description" ENTER +$((idle * 1000)) ESC
echo "  target: every row within 1.5 times the plain read"

echo
# timing NAME QEMU-ARGS: three runs one after another; per figure the median,
# the lowest and the highest of the three, beside the target.
timing() {
    label=$1 args=$2
    for n in 1 2 3; do
        measure_files "$work/timing$n" "$vortrel" "$morvane" "$work/T.KBD" || exit 1
        batch "$work/timing$n" "VORTREL;MARK;MORVANE T.KBD"
        MEASURE_QEMU_ARGS=$args measure_run "$work/timing$n" 120 "@Enter File Description" ENTER +400 "'x" +900 ESC ||
            echo "  ($label, run $n: the run failed)"
        beeps=$(beep_lengths "$work/timing$n.log")
        echo "$(echo "$beeps" | sed -n 1p) $(title_length "$work/timing$n.log") $(echo "$beeps" | sed -n 2p)"
    done > "$work/timing.txt"
    for figure in "1 VORTREL error beep 500" "2 MORVANE title 1000" "3 MORVANE error beep 500"; do
        set -- $figure
        column=$1 target=$(echo "$figure" | awk '{ print $NF }') what=$(echo "$figure" | cut -d' ' -f2- | sed 's/ [0-9]*$//')
        awk -v c="$column" '{ print ($c == "" ? 0 : $c) }' "$work/timing.txt" | sort -n | tr '\n' ' ' |
            awk -v what="$what, $label" -v target="$target" \
                '{ printf "%-40s %8s ms %10s %8s\n", what, $2, $1 "-" $3, target }'
    done
}
echo "beep and title, from QEMU's log of the guest's writes   median      range   target"
timing "full speed" ""
timing "-icount shift=7" "-icount shift=7,align=on"
echo "  target: each within 10%"
}

for floppy in "FDBOOT.IMG FREEDOS_IMAGE freedos real mode" "FDJEMM.IMG FREEDOS_V86_IMAGE freedos-v86 V86 memory manager"; do
    set -- $floppy
    FREEDOS_IMAGE=$(floppy_image "$2" "$1")
    echo
    if [ ! -f "$FREEDOS_IMAGE" ]; then echo "== $1: skipped, no image (set $2)"; continue; fi
    export FREEDOS_IMAGE
    if [ -n "${FREEDOS_PROBE:-}" ]; then export FREEDOS_PLATFORM=$3; fi
    shift 3
    echo "== $(basename "$FREEDOS_IMAGE"): FreeDOS, $*"
    bench_floppy
done
