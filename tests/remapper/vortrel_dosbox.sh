#!/bin/sh
# VORTREL in DOSBox, the independent DOS, one run: the messages and exit
# codes, installing with a key file, the keys programs then receive (KEYCODES:
# plain and extended reads, what peeks see), replacing the copy with another
# file, unloading, the memory blocks (MCBLIST: the machine offers upper
# memory, so the copy goes there by itself and unloading gives the block
# back; /L keeps it in conventional memory). Given UMBLOAD.COM, the same
# program is then loaded into upper memory, its copy found and removed from
# conventional memory. The screen is read back with SCRDUMP; every VORTREL
# starts on a cleared screen with the batch echo off, so its banner fills rows
# 1 to 5 and its message row 6. With SCENARIO_HELPERS naming
# tests/dosboxx/scenario.sh it runs in DOSBox-X.
#   vortrel_dosbox.sh VORTREL.EXE KEYCODES.EXE SCRDUMP.EXE SHOWARGS.EXE MCBLIST.EXE kbdfile [UMBLOAD.COM]
. "${SCENARIO_HELPERS:-$(dirname "$0")/../dosbox/scenario.sh}"
umbload=$7
scenario_begin "$1" "$2" "$3" "$4" "$5" $umbload

# Key files: identity codes except the function keys named; in FIRST.KBD F1
# gives Ctrl-Z and Shift F1 a, codes of no key of the substitute list.
kbdfile=$6
make_key_file "$SCENARIO_DIR/FIRST.KBD" test "Alt F12 = F10" &&
    put_key_code "$SCENARIO_DIR/FIRST.KBD" 3B 2C1A 54 1E61 || exit 1
make_key_file "$SCENARIO_DIR/SECOND.KBD" test "F1 = F3" || exit 1

# VORTREL with ARGS, screen into SCR_NAME.TXT, exit code into RC_NAME.TXT
# (NAME of at most 4 letters: 8.3 file names, GOTO labels of 8).
vortrel() {
    scenario_batch "CLS" "VORTREL$2"
    errorlevel_lines "$1" "RC_$1.TXT"
    scenario_batch "SCRDUMP > SCR_$1.TXT"
}
scenario_batch "@echo off" "SHOWARGS /psp > PSP0.TXT"
vortrel U0 " -u"
vortrel NOAR ""
vortrel TWO " FIRST.KBD SECOND.KBD"
vortrel NOFI " MISSING.KBD"
scenario_batch "MCBLIST > MCB0.TXT"
vortrel I1 " FIRST.KBD"
scenario_batch "KEYCODES 3B00 5400 1E61 > KEYS1.TXT" \
               "KEYCODES /E 8C00 3B00 > KEYS1E.TXT" \
               "KEYCODES /P 3B00 > PEEKS1.TXT" \
               "MCBLIST > MCB1.TXT"
vortrel I2 " SECOND.KBD"
# KEYCODES 8C00: a plain read of a key the BIOS drops waits (halting between
# looks) until KEYCODES's own time limit ends it; SeaBIOS drops nothing.
scenario_batch "KEYCODES 3B00 5400 > KEYS2.TXT" "KEYCODES 8C00 > KEYS2W.TXT" "MCBLIST > MCB2.TXT"
vortrel U1 " -u"
scenario_batch "KEYCODES 3B00 8C00 > KEYS3.TXT" "MCBLIST > MCB3.TXT" "SHOWARGS /psp > PSP3.TXT"
vortrel LOW " /L FIRST.KBD"
scenario_batch "MCBLIST > MCBLOW.TXT" "KEYCODES 3B00 > KEYSLOW.TXT"
vortrel ULOW " -u"
if [ -n "$umbload" ]; then
    # Upper memory: installed from there, removed from conventional memory.
    scenario_batch "UMBLOAD 1"
    vortrel HI " FIRST.KBD"
    scenario_batch "MCBLIST > MCBHI.TXT" "UMBLOAD 0" "KEYCODES 3B00 > KEYSHI.TXT"
    vortrel UHI " -u"
    scenario_batch "KEYCODES 3B00 > KEYSHI2.TXT" "UMBLOAD 1" "MCBLIST > MCBHI2.TXT" "UMBLOAD 0"
fi
scenario_run 90

# Segment and size of every resident copy in an MCBLIST listing, and its
# block's name.
copies() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk '$4 == "RT" && $5 == "VRTL" { print $2, $3 }'; }
named() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk '$4 == "RT" && $5 == "VRTL" { print $6 }'; }
# The blocks of conventional memory in an MCBLIST listing.
conventional() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk '$1 < "9FFF"'; }
# "upper" or "conventional": where the one copy in the listing lies.
place() {
    case "$(copies "$1")" in
        [A-F]???" "*) echo upper ;;
        [0-9]???" "*) echo conventional ;;
        *) echo "copies: $(copies "$1")" ;;
    esac
}
# Exit code and message row of the VORTREL run NAME.
outcome() {
    expect_file "RC_$1.TXT" "$2"
    expect_text "message $1" "$(screen_line "SCR_$1.TXT" 6)" "$3"
}

outcome U0 1 "Vortrel is not installed."
outcome NOAR 1 "You must supply the file name on the command line."
outcome TWO 1 "You must supply the file name on the command line."
outcome NOFI 1 "The file name was invalid."
outcome I1 0 ""
# The banner box in code page 437, as bytes.
banner_top=$(printf '\311'; for i in $(seq 63); do printf '\315'; done; printf '\273')
banner_bottom=$(printf '\310'; for i in $(seq 63); do printf '\315'; done; printf '\274')
expect_text "banner top" "$(screen_line SCR_I1.TXT 1)" "$banner_top"
expect_text "banner name" "$(screen_line SCR_I1.TXT 2)" "$(printf '\272                     VORTREL                                   \272')"
expect_text "banner bottom" "$(screen_line SCR_I1.TXT 5)" "$banner_bottom"
expect_file KEYS1.TXT "3B00>2C1A
5400>1E61
1E61>1E61"
expect_file KEYS1E.TXT "8C00>4400
3B00>2C1A"
expect_file PEEKS1.TXT "3B00>2C1A peeks 2C1A 2C1A 2C1A"
outcome I2 0 ""
expect_file KEYS2.TXT "3B00>3D00
5400>5400"
expect_file KEYS2W.TXT "8C00>$(plain_read 8C00)"
outcome U1 1 "Vortrel has been unloaded."
expect_file KEYS3.TXT "3B00>3B00
8C00>$(plain_read 8C00)"
# One copy of 71h paragraphs (1,808 bytes with its PSP, as in pcsim) after
# each installation; none, and the memory of the first start back, after
# unloading.
expect_text "one copy after installing" "$(copies MCB1.TXT | cut -d' ' -f2)" "0071"
expect_text "the copy in upper memory by itself" "$(place MCB1.TXT)" "upper"
expect_text "its block's name" "$(named MCB1.TXT)" "VORTREL"
expect_text "conventional memory as before installing" "$(conventional MCB1.TXT)" "$(conventional MCB0.TXT)"
expect_text "one copy after replacing" "$(copies MCB2.TXT | cut -d' ' -f2)" "0071"
expect_text "replaced where it was" "$(copies MCB2.TXT)" "$(copies MCB1.TXT)"
expect_text "no copy after unloading" "$(copies MCB3.TXT)" ""
expect_chain "the chain as before installing" MCB3.TXT MCB0.TXT
expect_text "memory given back" "$(psp_of PSP3.TXT)" "$(psp_of PSP0.TXT)"
outcome LOW 0 ""
expect_text "/L: the copy in conventional memory" "$(place MCBLOW.TXT)" "conventional"
expect_text "/L: 1,808 bytes" "$(copies MCBLOW.TXT | cut -d' ' -f2)" "0071"
expect_file KEYSLOW.TXT "3B00>2C1A"
outcome ULOW 1 "Vortrel has been unloaded."

if [ -n "$umbload" ]; then
    outcome HI 0 ""
    high=$(copies MCBHI.TXT)
    case "$high" in
        [A-F]???" 0071") echo "ok: copy in upper memory ($high)" ;;
        *) echo "FAIL: copy in upper memory: '$high'"; failures=$((failures + 1)) ;;
    esac
    expect_file KEYSHI.TXT "3B00>2C1A"
    outcome UHI 1 "Vortrel has been unloaded."
    expect_file KEYSHI2.TXT "3B00>3B00"
    expect_text "no copy in upper memory after unloading" "$(copies MCBHI2.TXT)" ""
fi
scenario_end
