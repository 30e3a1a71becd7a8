#!/bin/sh
# The DOSBox scenario helpers (tests/dosbox/scenario.sh) with the runs in
# FreeDOS on SeaBIOS in QEMU (freedos_run.js); the files on the floppy come
# back into SCENARIO_DIR:
#   scenario_run [SECONDS]              runs RUN.BAT
#   scenario_run_typing SECONDS KEY...  the same, typing the KEYs (README.md)
#   freedos_report                      prints the last screen and the batch output
#   plain_read CODE                     CODE: SeaBIOS passes F11 and F12 on to the
#                                       plain reads, which DOSBox hides
#   upper_memory                        true where DOS offers upper memory blocks
#                                       (FreeDOS under the V86 memory manager)
#   floppy_names                        the names in the boot floppy's root, in
#                                       capitals, one a line (the runner's own too)
# and the floppy's shell: $dos_shell (FreeCOM or COMMAND.COM 4.00) with its
# prompt $dos_prompt at the root of A:. FREEDOS_PLATFORM (freedos, freedos-v86,
# msdos4; add_freedos_test sets it) says what the floppy boots; the runner's
# probe proves it.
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
[ -f "$freedos_image" ] || { echo "SKIP: no boot floppy at $freedos_image (FREEDOS_IMAGE, FREEDOS_V86_IMAGE, MSDOS_IMAGE in CMake)"; exit 77; }
export FREEDOS_IMAGE="$freedos_image"
case ${FREEDOS_PLATFORM:-freedos} in
    msdos4) dos_shell="COMMAND.COM 4.00" dos_prompt="A>" ;;
    *) dos_shell=FreeCOM dos_prompt='A:\>' ;;
esac
upper_memory() { [ "${FREEDOS_PLATFORM:-}" = freedos-v86 ]; }
floppy_names() {
    mdir -b -a -i "$FREEDOS_IMAGE" :: | sed 's|^::/||' | tr 'a-z' 'A-Z'
    printf '%s\n' ENDRUN.COM MARKWAIT.COM AUTOEXEC.BAT
}
# COMMAND.COM 4.00 starts the next program at once, so a marker word the
# batch echoes (echo WORD) could be cleared before the runner has seen it:
# there MARKWAIT (the runner's) keeps it on the screen for a moment.
if [ "$dos_shell" = "COMMAND.COM 4.00" ]; then
    dir_bare=   # DIR /B is DOS 5's
    scenario_batch() {
        for line in "$@"; do
            printf '%s\r\n' "$line" >> "$SCENARIO_DIR/RUN.BAT"
            case $line in
                [Ee][Cc][Hh][Oo]" "*[!A-Za-z0-9]* | [Ee][Cc][Hh][Oo]" ") ;;
                [Ee][Cc][Hh][Oo]" "*) printf 'MARKWAIT\r\n' >> "$SCENARIO_DIR/RUN.BAT" ;;
            esac
        done
    }
fi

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
