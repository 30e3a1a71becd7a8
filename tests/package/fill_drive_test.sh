#!/bin/sh
# The set-up's copy onto drive C:: each case a drive as the user left it, the
# shipped files, and what the drive holds after the copy and what it says.
# usage: fill_drive_test.sh FILL_DRIVE.SH
set -u
fill=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
cd "$work" || exit 1
mkdir ship
check() {  # FILE CONTENT WHAT
    if [ "$(cat "$1" 2>/dev/null)" != "$2" ]; then
        echo "FAIL: $3: $1 holds '$(cat "$1" 2>/dev/null)', expected '$2'"; fail=1
    fi
}
said() {  # TEXT WHAT
    if ! grep -qF -- "$1" out.txt; then echo "FAIL: $2: no '$1' in:"; cat out.txt; fail=1; fi
}

echo sample > ship/SAMPLE.KBD; echo text > ship/VORTREL.TXT
sh "$fill" drive rec ship/SAMPLE.KBD ship/VORTREL.TXT > out.txt
check drive/SAMPLE.KBD sample "first run: copied"
check drive/VORTREL.TXT text "first run: copied"
[ -s out.txt ] && { echo "FAIL: first run says: $(cat out.txt)"; fail=1; }

echo "my keys" > drive/SAMPLE.KBD; echo text2 > ship/VORTREL.TXT
sh "$fill" drive rec ship/SAMPLE.KBD ship/VORTREL.TXT > out.txt
check drive/SAMPLE.KBD "my keys" "an edited file stays"
check drive/VORTREL.TXT text2 "an unchanged copy takes the new build's file"
said "Left alone on drive C: (changed there since the last copy): SAMPLE.KBD" "the edited file is named"

echo sample2 > ship/SAMPLE.KBD
sh "$fill" drive rec ship/SAMPLE.KBD ship/VORTREL.TXT > out.txt
check drive/SAMPLE.KBD "my keys" "an edited file stays on the next runs too"
said "SAMPLE.KBD" "and is named again"

rm drive/SAMPLE.KBD
sh "$fill" drive rec ship/SAMPLE.KBD ship/VORTREL.TXT > out.txt
check drive/SAMPLE.KBD sample2 "a deleted file comes back"
[ -s out.txt ] && { echo "FAIL: nothing left alone, yet: $(cat out.txt)"; fail=1; }

echo "made by the user" > drive/OTHER.TXT; echo other > ship/OTHER.TXT
sh "$fill" drive rec ship/OTHER.TXT > out.txt
check drive/OTHER.TXT "made by the user" "a file never copied before is not replaced"
said "OTHER.TXT" "and is named"
sh "$fill" drive rec ship/SAMPLE.KBD > out.txt
echo sample3 > ship/SAMPLE.KBD
sh "$fill" drive rec ship/SAMPLE.KBD > out.txt
check drive/SAMPLE.KBD sample3 "the record keeps files of other runs"

mkdir ship2; echo first > ship/DUP.EXE; echo second > ship2/DUP.EXE
sh "$fill" drive rec ship/DUP.EXE ship2/DUP.EXE > out.txt
check drive/DUP.EXE first "of two files of one name the first"
exit $fail
