#!/bin/sh
# Sets everything up on a fresh Debian machine and runs the programs: a DOS-like
# shell in pcsim on a drive holding the project's DOS programs, their texts and
# the sample key files (build/drive is drive C:).
set -e
root=$(cd "$(dirname "$0")" && pwd)
sh "$root/tools/setup.sh"
drive="$root/build/drive"
# The shipped files, but none the user changed on drive C: since the last run
# (build/drive-copies.sha256 records what was copied).
record="$root/build/drive-copies.sha256"
# The package's files first: of two files of one name the first is copied.
kept=$({ find "$root/build/dist-files" -type f -print0
         find "$root/build" -name '*.EXE' ! -path '*/tests/*' ! -path "$drive/*" -print0; } |
       xargs -0 sh "$root/tools/fill_drive.sh" "$drive" "$record")
if [ -n "$kept" ]; then
    echo "$kept"
    sleep 3  # the shell's screen covers this; it is back when pcsim ends
fi
exec "$root/build/pcsim/pcsim" shell --drive "$drive"
