#!/bin/sh
# Fails when the remapper's DOS program holds any of the editor-only video
# writers (StoreCell, StoreString, MoveCells and WriteString) or is missing
# one of the two it draws with (FillCells and StoreText, both forms).
# usage: check_remapper_writers.sh NM PROGRAM.elf
nm=$1; elf=$2
symbols=$("$nm" -C "$elf") || exit 1
status=0
for unwanted in StoreCellPlain StoreCellSynchronised StoreStringPlain StoreStringSynchronised \
                MoveCellsPlain MoveCellsSynchronised 'WriteString(' 'BindMoreVideoWriters(bool)$'; do
    if echo "$symbols" | grep -E " [TtWw] " | grep -q -- "$unwanted"; then
        echo "error: $(basename "$elf") links $unwanted" >&2
        status=1
    fi
done
for wanted in FillCellsPlain FillCellsSynchronised StoreTextBlock StoreTextSynchronised; do
    if ! echo "$symbols" | grep -E " [Tt] " | grep -q -- "$wanted"; then
        echo "error: $(basename "$elf") lacks $wanted" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "$(basename "$elf"): FillCells and StoreText only"
exit $status
