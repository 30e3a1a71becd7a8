#!/bin/sh
# Sets everything up on a fresh Debian machine and runs all tests: every tier
# of the main build, then the unit tier again built with ASan and UBSan (only
# what that tier runs is built the second time).
set -e
root=$(cd "$(dirname "$0")" && pwd)
sh "$root/tools/setup.sh"
ctest --test-dir "$root/build" --output-on-failure --timeout 600 -j"$(nproc)"
# Unoptimised (Debug): ASan and UBSan instrument every access and operation
# at -O0 as well, and the build takes a third of the time of -O2.
cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=ON >/dev/null
cmake --build "$root/build-sanitize" --target unit_tier -j"$(nproc)"
ctest --test-dir "$root/build-sanitize" -L '^unit$' --output-on-failure --timeout 600 -j"$(nproc)"
