#!/bin/sh
# A real F1 pressed while a program waits for a key with peeks, then the BIOS
# buffer emptied directly (head := tail) and 9 ticks waited (KEYPROBE P): the
# replacement goes with the key, for that program and for the next one
# (KEYPROBE R), as F1 does without VORTREL.
#   vortrel_pressed_freedos.sh VORTREL.EXE KEYPROBE.COM kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/../freedos/scenario.sh}"
scenario_begin "$1" "$2"
kbdfile=$3
make_key_file "$SCENARIO_DIR/KEYS.KBD" test && put_key_code "$SCENARIO_DIR/KEYS.KBD" 3B 2C1A || exit 1
scenario_batch "@echo off" "echo without" "KEYPROBE P > PLAIN.TXT" "KEYPROBE R > PLAINR.TXT" \
               "VORTREL KEYS.KBD > NUL" "echo remapped" "KEYPROBE P > PRESSED.TXT" "KEYPROBE R > NEXT.TXT" \
               "VORTREL -u > NUL"
scenario_run_typing 60 @without +300 F1 @remapped +300 F1
. "$(dirname "$0")/vortrel_probes.expected"
expect_file PLAIN.TXT "3B00 ---- "
expect_file PLAINR.TXT "$nextprogram"
expect_file PRESSED.TXT "$pressed"
expect_file NEXT.TXT "$nextprogram"
scenario_end
