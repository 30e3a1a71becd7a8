#!/bin/sh
# VORTREL in FreeDOS and MS-DOS 4.00: without a memory manager no upper memory
# is offered, so the copy stays in conventional memory, where it was loaded,
# without a message; under one it goes into upper memory by itself. F1 is
# remapped, /S says where the copy is, MCBLIST lists its block under its
# name, and -u gives it back. A copy kept low with /L and its output
# redirected holds no handle and names no environment once resident (HELD.COM
# reads its PSP), and the output file's entry in DOS's file table is free
# again once the shell has closed its own handle.
#   vortrel_freedos.sh VORTREL.EXE KEYCODES.EXE MCBLIST.EXE kbdfile HELD.COM
. "${SCENARIO_HELPERS:-$(dirname "$0")/../freedos/scenario.sh}"
scenario_begin "$1" "$2" "$3" "$5"
kbdfile=$4
make_key_file "$SCENARIO_DIR/FIRST.KBD" test && put_key_code "$SCENARIO_DIR/FIRST.KBD" 3B 2C1A || exit 1
scenario_batch "@echo off" "MCBLIST > MCB0.TXT" "VORTREL FIRST.KBD"
errorlevel_lines in RC_IN.TXT
scenario_batch "MCBLIST > MCB1.TXT" "VORTREL /S > STATUS.TXT" "KEYCODES 3B00 > KEYS.TXT" "VORTREL -u" \
               "MCBLIST > MCB2.TXT" \
               "VORTREL /L FIRST.KBD > OUT.TXT" "HELD > HELD1.TXT" "VORTREL -u > NUL" "HELD > HELD2.TXT"
scenario_run 60

# Block, size and name of every resident copy in an MCBLIST listing.
copies() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk '$4 == "RT" && $5 == "VRTL" { print $1, $3, $6 }'; }
expect_file RC_IN.TXT 0
set -- $(copies MCB1.TXT) none
expect_text "one copy of 1,808 bytes named VORTREL" "$2 $3 $4" "0071 VORTREL none"
place=$(memory_of "$1")
expect_text "the copy's place" "$place" "$(upper_memory && echo upper || echo conventional) memory"
status=$(tr -d '\r' < "$SCENARIO_DIR/STATUS.TXT" | head -n 2 | tr '\n' '|')
expect_text "/S" "$(printf '%s\n' "$status" | sed -n 's/^Vortrel is resident at segment [0-9A-F]* \(in [a-z]* memory\):|  1808 bytes.*/\1/p')" \
    "in $place"
expect_file KEYS.TXT "3B00>2C1A"
expect_text "no copy after unloading" "$(copies MCB2.TXT)" ""
held() { tr -d '\r' < "$SCENARIO_DIR/$1" | sed -n "s/^$2 //p"; }
expect_text "/L > OUT.TXT: no handle, no environment" "$(held HELD1.TXT copy | sed 's/^[0-9A-F]* //')" \
    "handles$(printf ' FF%.0s' $(seq 20)) env 0000"
expect_text "/L > OUT.TXT: the file is closed" "$(held HELD1.TXT open | grep 'OUT *TXT')" ""
expect_text "no copy after -u" "$(held HELD2.TXT copy)" ""
scenario_end
