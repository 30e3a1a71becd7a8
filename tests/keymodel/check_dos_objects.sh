#!/bin/sh
# Fails when a key-model object compiled for DOS has static constructors or
# needs anything from outside the key model but the run-time's memcpy,
# memmove, memset, memcmp.
# usage: check_dos_objects.sh OBJDUMP NM OBJECT...
objdump=$1; nm=$2; shift 2
status=0
defined=$(mktemp) || exit 1
trap 'rm -f "$defined"' EXIT
printf '%s\n' memcpy memmove memset memcmp > "$defined"
for obj in "$@"; do
    [ -f "$obj" ] && "$nm" --defined-only "$obj" | awk '$2 ~ /^[A-Z]$/ {print $NF}' >> "$defined"
done
for obj in "$@"; do
    [ -f "$obj" ] || { echo "missing: $obj" >&2; status=1; continue; }
    ctors=$("$objdump" -h "$obj" | awk '{print $2}' | grep -E '^\.(init_array|preinit_array|ctors)' || true)
    if [ -n "$ctors" ]; then
        echo "error: $(basename "$obj") has static constructors ($ctors)" >&2
        status=1
    fi
    outside=$("$nm" -u "$obj" | awk '{print $NF}' | grep -vxF -f "$defined" || true)
    if [ -n "$outside" ]; then
        echo "error: $(basename "$obj") needs symbols neither the key model nor the DOS run-time has:" >&2
        echo "$outside" | sed 's/^/    /' >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "checked $# DOS objects"
exit $status
