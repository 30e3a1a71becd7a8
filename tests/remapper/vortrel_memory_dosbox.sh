#!/bin/sh
# VORTREL's resident copies in DOSBox's memory: a copy high in conventional
# memory (above 8001h, kept there with /L) found from a start in upper memory
# and the other way round, at most one copy at any time, -u from either place;
# ten starts with new key files that leave the memory chain as the first one
# left it; and, on a machine without upper memory, a copy that stays low.
# MCBLIST lists the chain (upper memory included), KEYCODES the keys programs
# receive, SCRDUMP the screen.
#   vortrel_memory_dosbox.sh VORTREL.EXE KEYCODES.EXE SCRDUMP.EXE MCBLIST.EXE kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/../dosbox/scenario.sh}"
scenario_begin "$1" "$2" "$3" "$4"
kbdfile=$5
make_key_file "$SCENARIO_DIR/FIRST.KBD" test && put_key_code "$SCENARIO_DIR/FIRST.KBD" 3B 2C1A || exit 1
make_key_file "$SCENARIO_DIR/SECOND.KBD" test "F1 = F3" || exit 1
# FILL.COM stays resident with 7F00h paragraphs (mov ah,31h; mov dx,7F00h;
# int 21h), so that the next program lies above segment 8001h.
printf '\264\061\272\000\177\315\041' > "$SCENARIO_DIR/FILL.COM"

# Ten starts in a row give the copy each new table.
scenario_batch "VORTREL FIRST.KBD" "MCBLIST > R0.TXT"
for n in 1 2 3 4 5 6 7 8 9 10; do
    if [ $((n % 2)) -eq 1 ]; then scenario_batch "VORTREL SECOND.KBD"; else scenario_batch "VORTREL FIRST.KBD"; fi
done
errorlevel_lines r10 RC_R10.TXT
scenario_batch "MCBLIST > R10.TXT" "KEYCODES 3B00 > RK.TXT" "VORTREL -u"

# A copy in upper memory, started again and removed from conventional memory.
scenario_batch "LH VORTREL FIRST.KBD" "MCBLIST > U1.TXT" "VORTREL SECOND.KBD"
errorlevel_lines u2 RC_U2.TXT
scenario_batch "MCBLIST > U2.TXT" "KEYCODES 3B00 > UK.TXT" "CLS" "VORTREL -u"
scenario_batch "SCRDUMP > UU.TXT" "MCBLIST > U3.TXT"

# A copy above 8001h, started again and removed from upper memory.
scenario_batch "FILL" "VORTREL /L FIRST.KBD" "MCBLIST > L1.TXT" "LH VORTREL SECOND.KBD"
errorlevel_lines l2 RC_L2.TXT
scenario_batch "MCBLIST > L2.TXT" "KEYCODES 3B00 > LK.TXT" "CLS" "LH VORTREL -u"
scenario_batch "SCRDUMP > LU.TXT" "MCBLIST > L3.TXT" "KEYCODES 3B00 > LK3.TXT"
scenario_run 90

listing() { tr -d '\r' < "$SCENARIO_DIR/$1"; }
# The block segment of every resident copy in an MCBLIST listing.
copies() { listing "$1" | awk '$4 == "RT" && $5 == "VRTL" { print $1 }'; }
# "yes" when the one copy's block lies in the given range of segments (hex).
copy_within() {
    [ "$(copies "$1" | wc -l)" -eq 1 ] || { echo "copies: $(copies "$1" | tr '\n' ' ')"; return; }
    seg=$(printf '%d' "0x$(copies "$1")")
    [ "$seg" -ge $(($2)) ] && [ "$seg" -lt $(($3)) ] && echo yes || echo "block at $(copies "$1")"
}

expect_file RC_R10.TXT "0"
expect_chain "the chain after ten starts" R10.TXT R0.TXT
expect_file RK.TXT "3B00>2C1A"

expect_text "a copy in upper memory" "$(copy_within U1.TXT 0xA000 0x10000)" "yes"
expect_file RC_U2.TXT "0"
expect_chain "the upper copy took the table where it is" U2.TXT U1.TXT
expect_file UK.TXT "3B00>3D00"
expect_text "upper copy unloaded" "$(screen_line UU.TXT 8)" "Vortrel has been unloaded."
expect_text "no copy after unloading it" "$(copies U3.TXT)" ""

expect_text "a copy above 8001h" "$(copy_within L1.TXT 0x8002 0xA000)" "yes"
expect_file RC_L2.TXT "0"
expect_text "one copy after a start in upper memory" "$(copies L2.TXT)" "$(copies L1.TXT)"
expect_file LK.TXT "3B00>3D00"
expect_text "unloaded from upper memory" "$(screen_line LU.TXT 8)" "Vortrel has been unloaded."
expect_text "no copy after unloading from upper memory" "$(copies L3.TXT)" ""
expect_file LK3.TXT "3B00>3B00"

# A machine without upper memory: the copy stays in conventional memory.
: > "$SCENARIO_DIR/RUN.BAT"
scenario_batch "VORTREL FIRST.KBD"
errorlevel_lines n1 RC_N1.TXT
scenario_batch "MCBLIST > N1.TXT" "KEYCODES 3B00 > NK.TXT" "VORTREL -u" "MCBLIST > N2.TXT"
DOSBOX_SETTINGS=$(printf '[dos]\numb=false') scenario_run 60
expect_file RC_N1.TXT "0"
expect_text "no upper memory: the copy in conventional memory" "$(copy_within N1.TXT 0x0000 0xA000)" "yes"
expect_file NK.TXT "3B00>2C1A"
expect_text "no upper memory: no copy after unloading" "$(copies N2.TXT)" ""
scenario_end
