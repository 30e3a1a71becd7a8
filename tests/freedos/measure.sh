#!/bin/sh
# Measurements in FreeDOS on SeaBIOS in QEMU, for the timing test and the
# idle benchmark: a run through freedos_run.js with qemu_measured.sh in
# QEMU's place, and what its log says.
#   measure_files DIR FILE...         DIR: a new run folder with the FILEs,
#                                     MARK.COM (writes 1 to port E9h, a mark
#                                     in the log) and PLAIN.COM (one plain
#                                     INT 16h 00h read, the BIOS's own wait)
#   measure_run DIR SECONDS KEY...    runs DIR/RUN.BAT, typing the KEYs; the
#                                     log in DIR.log (none with MEASURE_NO_LOG
#                                     set), QEMU's CPU seconds in DIR.cpu
#   beep_lengths LOG                  each tone's milliseconds, one a line
#   title_length LOG                  milliseconds without a store into video
#                                     memory, the longest such pause between the
#                                     last mark and the first tone after it
# MEASURE_QEMU_ARGS passes on to QEMU (e.g. "-icount shift=7,align=on").
measure_here=${MEASURE_HERE:-$(cd "$(dirname "$0")" && pwd)}

measure_files() {
    dir=$1; shift
    rm -rf "$dir" "$dir.log" "$dir.cpu"
    mkdir -p "$dir" || return 1
    cp "$@" "$dir/" || return 1
    printf '\260\001\346\351\303' > "$dir/MARK.COM"     # mov al,1; out 0E9h,al; ret
    printf '\264\000\315\026\303' > "$dir/PLAIN.COM"    # mov ah,0; int 16h; ret
}

measure_run() {
    dir=$1 seconds=$2; shift 2
    log=$dir.log
    [ -z "${MEASURE_NO_LOG:-}" ] || log=   # CPU seconds only: no trace to slow QEMU down
    FREEDOS_SECONDS=$seconds FREEDOS_QEMU="$measure_here/qemu_measured.sh" \
        MEASURE_LOG="$log" MEASURE_CPU="$dir.cpu" \
        node "$measure_here/freedos_run.js" "$dir" RUN.BAT "$@" >"$dir.out" 2>&1
}

beep_lengths() {
    # Bits 0 and 1 of port 61h both set (the last hex digit 3, 7, B or F): the speaker sounds.
    awk '$2 == "61h" { on = $3 ~ /[37bfBF]$/
                       if (on && start == "") start = $1
                       else if (!on && start != "") { printf "%.0f\n", ($1 - start) * 1000; start = "" } }' "$1"
}

title_length() {
    awk '$2 == "E9h" { marked = 1; last = ""; longest = 0; toned = 0; next }
         !marked || toned { next }
         $2 == "61h" && $3 ~ /[37bfBF]$/ { toned = 1; next }
         $2 == "video" { if (last != "" && $1 - last > longest) longest = $1 - last; last = $1 }
         END { printf "%.0f\n", longest * 1000 }' "$1"
}
