#!/bin/sh
# VORTREL in FreeDOS without a memory manager: no upper memory is offered, so
# the copy stays in conventional memory, where it was loaded, without a
# message; F1 is remapped, /S says where the copy is, MCBLIST lists its block
# under its name, and -u gives it back.
#   vortrel_freedos.sh VORTREL.EXE KEYCODES.EXE MCBLIST.EXE make_keyfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/../freedos/scenario.sh}"
scenario_begin "$1" "$2" "$3"
"$4" "$SCENARIO_DIR/FIRST.KBD" test 3B=2C1A || exit 1
scenario_batch "@echo off" "MCBLIST > MCB0.TXT" "VORTREL FIRST.KBD"
errorlevel_lines in RC_IN.TXT
scenario_batch "MCBLIST > MCB1.TXT" "VORTREL /S > STATUS.TXT" "KEYCODES 3B00 > KEYS.TXT" "VORTREL -u" \
               "MCBLIST > MCB2.TXT"
scenario_run 60

# Block, size and name of every resident copy in an MCBLIST listing.
copies() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk '$4 == "RT" && $5 == "VRTL" { print $1, $3, $6 }'; }
expect_file RC_IN.TXT 0
set -- $(copies MCB1.TXT) none
expect_text "one copy of 1,808 bytes named VORTREL" "$2 $3 $4" "0071 VORTREL none"
expect_text "in conventional memory" "$([ "$(printf '%d' "0x$1")" -lt $((0xA000)) ] && echo yes || echo "block at $1")" yes
status=$(tr -d '\r' < "$SCENARIO_DIR/STATUS.TXT" | head -n 2 | tr '\n' '|')
expect_text "/S" "$(printf '%s\n' "$status" | sed -n 's/^Vortrel is resident at segment [0-9A-F]* \(in [a-z]* memory\):|  1808 bytes.*/\1/p')" \
    "in conventional memory"
expect_file KEYS.TXT "3B00>2C1A"
expect_text "no copy after unloading" "$(copies MCB2.TXT)" ""
scenario_end
