#!/bin/sh
# Sets everything up on a fresh Debian machine and runs all tests.
set -e
root=$(cd "$(dirname "$0")" && pwd)
sh "$root/tools/setup.sh"
ctest --test-dir "$root/build" --output-on-failure --timeout 600 -j"$(nproc)"
