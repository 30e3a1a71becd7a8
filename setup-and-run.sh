#!/bin/sh
# Sets everything up on a fresh Debian machine and runs the programs: a DOS-like
# shell in pcsim on a drive holding the project's DOS programs, their texts and
# the sample key files (build/drive is drive C:).
set -e
root=$(cd "$(dirname "$0")" && pwd)
sh "$root/tools/setup.sh"
drive="$root/build/drive"
mkdir -p "$drive"
find "$root/build" -name '*.EXE' ! -path '*/tests/*' ! -path "$drive/*" -exec cp {} "$drive/" \;
cp "$root"/build/dist-files/* "$drive/"
exec "$root/build/pcsim/pcsim" shell --drive "$drive"
