#!/bin/sh
# Sets everything up on a fresh Debian machine and runs all tests: every tier
# of the main build, then the unit tier again built with ASan and UBSan (only
# what that tier runs is built the second time).
set -e
root=$(cd "$(dirname "$0")" && pwd)
sh "$root/tools/setup.sh"
jobs=$(nproc)

# The host tiers (unit, pcsim, DOSBox 0.74) keep a core busy each: a test a core.
emulators='^(dosboxx|freedos|msdos|web)$'
ctest --test-dir "$root/build" -LE "$emulators" --output-on-failure --timeout 600 -j"$jobs"

# The emulators that run on host time (QEMU, DOSBox-X in node and in the
# browser) spend most of a run waiting for the guest's clock and for typed
# keys: measured alone on a core, a QEMU or DOSBox-X scenario keeps about a
# third of it busy, the browser an eighth; the one scenario that keeps a whole
# core busy counts twice (PROCESSORS 2). So they run two a core, and the
# sanitizer build uses what they leave, at the lowest priority so that the
# emulators still get their time when they want it: starved, QEMU plays typed
# keys late and loses some.
# Unoptimised (Debug): ASan and UBSan instrument every access and operation
# at -O0 as well, and the build takes a third of the time of -O2.
mkdir -p "$root/build-sanitize"
sanitize_log="$root/build-sanitize/build.log"
(
    cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON &&
    nice -n 19 cmake --build "$root/build-sanitize" --target unit_tier -j"$jobs"
) > "$sanitize_log" 2>&1 &
sanitize_build=$!
emulators_passed=true
ctest --test-dir "$root/build" -L "$emulators" --output-on-failure --timeout 600 -j"$((2 * jobs))" ||
    emulators_passed=false
if ! wait "$sanitize_build"; then
    cat "$sanitize_log"
    echo "the sanitizer build failed" >&2
    exit 1
fi
$emulators_passed || exit 1
ctest --test-dir "$root/build-sanitize" -L '^unit$' --output-on-failure --timeout 600 -j"$jobs"
