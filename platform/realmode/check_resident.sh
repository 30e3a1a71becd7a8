#!/bin/sh
# Fails the link when resident objects reference anything outside the resident
# part. The resident objects are linked together on their own (ld -r); every
# symbol still undefined there would have to come from transient code or data,
# which is given back to DOS when the program stays resident. Symbols made by
# the linker script (double underscore) are link-time constants and allowed.
# usage: check_resident.sh LD NM PROGRAM.elf RESIDENT_OBJECT...
ld=$1; nm=$2; program=$3; shift 3
[ $# -eq 0 ] && exit 0
tmp=$(mktemp) || exit 1
trap 'rm -f "$tmp"' EXIT
"$ld" -m elf_i386 -r -z noexecstack -o "$tmp" "$@" || exit 1
outside=$("$nm" -u "$tmp" | awk '{print $NF}' | grep -v '^__' || true)
if [ -n "$outside" ]; then
    echo "error: resident code or data of $(basename "$program") reference transient symbols:" >&2
    echo "$outside" | sed 's/^/    /' >&2
    rm -f "$program"
    exit 1
fi
exit 0
