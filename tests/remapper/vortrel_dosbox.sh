#!/bin/sh
# VORTREL in DOSBox, the independent DOS: unload when nothing is installed,
# install with a key file, the keys programs then receive (KEYCODES), replace
# the copy with another file, unload. The screen is read back with SCRDUMP,
# the memory blocks with MCBLIST.
#   vortrel_dosbox.sh VORTREL.EXE KEYCODES.EXE SCRDUMP.EXE SHOWARGS.EXE MCBLIST.EXE make_keyfile
. "$(dirname "$0")/../dosbox/scenario.sh"
scenario_begin "$1" "$2" "$3" "$4" "$5"

# Key files written by make_keyfile: identity codes except the function keys
# given as scan=code (hex): F1 is 3B, Shift F1 54, Alt F12 8C.
make_keyfile=$6
"$make_keyfile" "$SCENARIO_DIR/FIRST.KBD" test 3B=2C1A 54=1E61 8C=4400 || exit 1
"$make_keyfile" "$SCENARIO_DIR/SECOND.KBD" test 3B=3D00 || exit 1

scenario_batch "SHOWARGS /psp > PSP0.TXT" \
               "CLS" "VORTREL -u"
errorlevel_lines u1 RC_U1.TXT
scenario_batch "SCRDUMP > SCR_U1.TXT" \
               "CLS" "VORTREL FIRST.KBD"
errorlevel_lines i1 RC_I1.TXT
scenario_batch "SCRDUMP > SCR_I1.TXT" \
               "KEYCODES 3B00 5400 1E61 > KEYS1.TXT" \
               "KEYCODES /E 8C00 3B00 > KEYS1E.TXT" \
               "KEYCODES /P 3B00 > PEEKS1.TXT" \
               "MCBLIST > MCB1.TXT" \
               "VORTREL SECOND.KBD"
errorlevel_lines i2 RC_I2.TXT
# KEYCODES 8C00: a plain read of a key the BIOS drops waits (halting
# between looks) until KEYCODES's own time limit ends it.
scenario_batch "KEYCODES 3B00 5400 > KEYS2.TXT" \
               "KEYCODES 8C00 > KEYS2W.TXT" \
               "MCBLIST > MCB2.TXT" \
               "CLS" "VORTREL -u"
errorlevel_lines u2 RC_U2.TXT
scenario_batch "SCRDUMP > SCR_U2.TXT" \
               "KEYCODES 3B00 8C00 > KEYS3.TXT" \
               "MCBLIST > MCB3.TXT" \
               "SHOWARGS /psp > PSP3.TXT"
scenario_run 90

# The size column of every resident copy in an MCBLIST listing.
copies() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk '$4 == "RT" && $5 == "VRTL" { print $3 }'; }

expect_file RC_U1.TXT "1"
expect_text "not installed message" "$(screen_line SCR_U1.TXT 8)" "Vortrel is not installed."
expect_file RC_I1.TXT "0"
# The banner box in code page 437, as bytes.
banner_top=$(printf '\311'; for i in $(seq 63); do printf '\315'; done; printf '\273')
banner_bottom=$(printf '\310'; for i in $(seq 63); do printf '\315'; done; printf '\274')
expect_text "banner top" "$(screen_line SCR_I1.TXT 3)" "$banner_top"
expect_text "banner name" "$(screen_line SCR_I1.TXT 4)" "$(printf '\272                     VORTREL                                   \272')"
expect_text "banner bottom" "$(screen_line SCR_I1.TXT 7)" "$banner_bottom"
expect_text "no message after installing" "$(screen_line SCR_I1.TXT 8)" ""
expect_file KEYS1.TXT "3B00>2C1A
5400>1E61
1E61>1E61"
expect_file KEYS1E.TXT "8C00>4400
3B00>2C1A"
expect_file PEEKS1.TXT "3B00>2C1A peeks ---- ---- 2C1A"
expect_file RC_I2.TXT "0"
expect_file KEYS2.TXT "3B00>3D00
5400>5400"
expect_file KEYS2W.TXT "8C00>none"
expect_file RC_U2.TXT "1"
expect_text "unloaded message" "$(screen_line SCR_U2.TXT 8)" "Vortrel has been unloaded."
expect_file KEYS3.TXT "3B00>3B00
8C00>none"
# One copy of 6Fh paragraphs (1,776 bytes with its PSP, as in pcsim) after
# each installation; none, and the memory of the first start back, after
# unloading.
expect_text "one copy after installing" "$(copies MCB1.TXT)" "006F"
expect_text "one copy after replacing" "$(copies MCB2.TXT)" "006F"
expect_text "no copy after unloading" "$(copies MCB3.TXT)" ""
expect_text "memory given back" "$(psp_of PSP3.TXT)" "$(psp_of PSP0.TXT)"
scenario_end
