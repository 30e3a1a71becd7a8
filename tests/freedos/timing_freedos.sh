#!/bin/sh
# The error beep of VORTREL and of MORVANE lasts 500 ms and MORVANE's title
# about a second in FreeDOS on SeaBIOS in QEMU at full speed, where a delay
# that counts polls instead of reading the clock ends hundreds of times too
# soon. One boot; the lengths come from QEMU's log of the guest's writes to
# the speaker port and into video memory (measure.sh).
#   timing_freedos.sh VORTREL.EXE MORVANE.EXE
. "$(dirname "$0")/scenario.sh"
. "$(dirname "$0")/measure.sh"
run=${TMPDIR:-/tmp}/timing_freedos.$$
measure_files "$run" "$1" "$2" || exit 1
printf '@echo off\r\nVORTREL\r\nMARK\r\nMORVANE T.KBD\r\n' > "$run/RUN.BAT"
measure_run "$run" 60 "@Enter File Description" ENTER +400 "'x" +900 ESC ||
    { cat "$run.out"; echo "FAIL: FreeDOS run"; exit 1; }
failures=0
within() {   # within WHAT MS LOW HIGH
    if [ -n "$2" ] && [ "$2" -ge "$3" ] && [ "$2" -le "$4" ]; then echo "ok: $1 $2 ms"
    else echo "FAIL: $1 ${2:-missing} ms, not within $3-$4"; failures=$((failures + 1)); fi
}
beeps=$(beep_lengths "$run.log")
within "VORTREL's error beep" "$(echo "$beeps" | sed -n 1p)" 450 550
within "MORVANE's title" "$(title_length "$run.log")" 900 1100
within "MORVANE's error beep" "$(echo "$beeps" | sed -n 2p)" 450 550
[ "$(echo "$beeps" | grep -c .)" -eq 2 ] || { echo "FAIL: tones: $(echo $beeps)"; failures=$((failures + 1)); }
[ $failures -eq 0 ] && { rm -rf "$run" "$run.log" "$run.cpu" "$run.out"; exit 0; }
cat "$run.out"; exit 1
