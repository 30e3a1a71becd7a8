#!/bin/sh
# The DOSBox scenario helpers (tests/dosbox/scenario.sh) with the runs in
# FreeDOS on SeaBIOS in QEMU (freedos_run.js); the files on the floppy come
# back into SCENARIO_DIR:
#   scenario_run [SECONDS]              runs RUN.BAT
#   scenario_run_typing SECONDS KEY...  the same, typing the KEYs (README.md)
#   freedos_report                      prints the last screen and the batch output
#   plain_read CODE                     CODE: SeaBIOS passes F11 and F12 on to the
#                                       plain reads, which DOSBox hides
# SCENARIO_CPU and SCENARIO_MEMORY choose QEMU's -cpu and -m (MB); the
# environment of freedos_run.js passes through (FREEDOS_TRACE=1 keeps the
# port writes in $SCENARIO_DIR/.freedos/ports.log).
# A DOSBox scenario script runs here unchanged when SCENARIO_HELPERS names
# this file. Without QEMU, mtools or the FreeDOS image the script ends at
# once with status 77, which ctest reports as skipped.
freedos_here=$(cd "$(dirname "$0")/../freedos" && pwd)
. "$freedos_here/../dosbox/scenario.sh"

freedos_image=${FREEDOS_IMAGE:-}
[ -n "$freedos_image" ] || freedos_image="$freedos_here/../../../shared/freedos/FDBOOT.IMG"
for tool in "${FREEDOS_QEMU:-qemu-system-i386}" mcopy node; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed (tools/setup.sh installs it)"; exit 77; }
done
[ -f "$freedos_image" ] || { echo "SKIP: no FreeDOS image at $freedos_image (set FREEDOS_IMAGE)"; exit 77; }
export FREEDOS_IMAGE="$freedos_image"

freedos_report() {
    echo "--- the last screen"; cat "$SCENARIO_DIR/.freedos/screen.txt" 2>/dev/null
    echo "--- the batch output (the lines that scrolled off, then the last screen)"
    cat "$SCENARIO_DIR/.freedos/output.txt" 2>/dev/null
}
plain_read() { echo "$1"; }
scenario_run_typing() {
    seconds=$1; shift
    FREEDOS_SECONDS=$seconds FREEDOS_CPU=${SCENARIO_CPU:-} FREEDOS_MEMORY=${SCENARIO_MEMORY:-} \
        node "$freedos_here/freedos_run.js" "$SCENARIO_DIR" RUN.BAT "$@" || { echo "FAIL: FreeDOS run"; exit 1; }
}
scenario_run() { scenario_run_typing "${1:-60}"; }
scenario_end() {
    [ $failures -eq 0 ] && { echo "all checks passed"; exit 0; }
    freedos_report
    echo "$failures check(s) failed"; exit 1
}
