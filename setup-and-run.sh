#!/bin/sh
# Sets everything up on a fresh Debian machine and runs the programs: a DOS-like
# shell in pcsim on a drive holding the project's DOS programs and a sample key
# file. Without pcsim built, KEYCODES shows a few key codes in DOSBox instead.
set -e
root=$(cd "$(dirname "$0")" && pwd)
sh "$root/tools/setup.sh"
drive="$root/build/drive"
mkdir -p "$drive"
find "$root/build" -name '*.EXE' -path '*/build/*' ! -path '*/tests/*' -exec cp {} "$drive/" \;
cp "$root/build/tools/SAMPLE.KBD" "$drive/"
if [ -x "$root/build/pcsim/pcsim" ]; then
    exec "$root/build/pcsim/pcsim" shell --drive "$drive"
fi
printf 'KEYCODES 3B00 5400 8C00 1E61 > OUT.TXT\r\n' > "$drive/RUN.BAT"
sh "$root/tests/dosbox/dosbox_run.sh" "$drive" RUN.BAT
tr -d '\r' < "$drive/OUT.TXT"
