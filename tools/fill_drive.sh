#!/bin/sh
# Puts the shipped files on pcsim's drive C: without undoing the user's work:
# a file is copied where it is missing, or where it is still the copy made
# last time (its checksum is the one recorded then); one changed on the drive
# since is left alone and named. The record is one "SHA256  NAME" line per
# file copied; of two files with one name the first counts.
# usage: fill_drive.sh DRIVE RECORD FILE...
set -e
drive=$1
record=$2
shift 2
mkdir -p "$drive"
touch "$record"
new="$record.new"
: > "$new"
kept=""
done=" "
for file in "$@"; do
    name=$(basename "$file")
    case "$done" in *" $name "*) continue ;; esac  # the first of two files of one name
    done="$done$name "
    target="$drive/$name"
    shipped=$(sha256sum < "$file" | cut -d' ' -f1)
    last=$(awk -v n="$name" '$2 == n { print $1 }' "$record")
    if [ -e "$target" ]; then
        now=$(sha256sum < "$target" | cut -d' ' -f1)
        if [ "$now" != "$shipped" ] && [ "$now" != "$last" ]; then
            kept="$kept $name"
            [ -z "$last" ] || echo "$last  $name" >> "$new"
            continue
        fi
    fi
    cp "$file" "$target"
    echo "$shipped  $name" >> "$new"
done
# Files not given this time keep their lines.
awk -v done="$done" 'index(done, " " $2 " ") == 0' "$record" >> "$new"
mv "$new" "$record"
if [ -n "$kept" ]; then
    echo "Left alone on drive C: (changed there since the last copy):$kept"
    echo "Delete one from $drive to get the shipped file back."
fi
