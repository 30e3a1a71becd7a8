#!/bin/sh
# VORTREL's resident copy in FreeDOS's memory: ten installs each unloaded
# again, and ten installs over a resident copy, leave the memory chain
# (MCBLIST) and the largest free block and the vectors 16h and 08h (MEMSTATE)
# as they were; the copy hooks both vectors while resident and the last
# table is the one in force.
#   vortrel_memory_freedos.sh VORTREL.EXE KEYCODES.EXE MCBLIST.EXE MEMSTATE.COM kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
scenario_begin "$1" "$2" "$3" "$4"
kbdfile=$5
make_key_file "$SCENARIO_DIR/FIRST.KBD" test && put_key_code "$SCENARIO_DIR/FIRST.KBD" 3B 2C1A || exit 1
make_key_file "$SCENARIO_DIR/SECOND.KBD" test "F1 = F3" || exit 1

scenario_batch "@echo off" "MCBLIST > M0.TXT" "MEMSTATE > V0.TXT"
for n in 1 2 3 4 5 6 7 8 9 10; do scenario_batch "VORTREL FIRST.KBD" "VORTREL -u"; done
scenario_batch "MCBLIST > M1.TXT" "MEMSTATE > V1.TXT" "VORTREL FIRST.KBD" "MCBLIST > M2.TXT" "MEMSTATE > V2.TXT"
for n in 1 2 3 4 5 6 7 8 9 10; do
    if [ $((n % 2)) -eq 1 ]; then scenario_batch "VORTREL SECOND.KBD"; else scenario_batch "VORTREL FIRST.KBD"; fi
done
errorlevel_lines r10 RC_R10.TXT
scenario_batch "MCBLIST > M3.TXT" "MEMSTATE > V3.TXT" "KEYCODES 3B00 > K3.TXT" "VORTREL -u" \
               "MCBLIST > M4.TXT" "MEMSTATE > V4.TXT" "KEYCODES 3B00 > K4.TXT"
scenario_run 90

listing() { tr -d '\r' < "$SCENARIO_DIR/$1"; }
copies() { listing "$1" | awk '$4 == "RT" && $5 == "VRTL"'; }
vector() { listing "$1" | sed -n "s/.* int$2=\([0-9A-F:]*\).*/\1/p"; }
expect_chain "the chain after ten installs and unloads" M1.TXT M0.TXT
expect_text "memory and vectors after ten installs and unloads" "$(listing V1.TXT)" "$(listing V0.TXT)"
expect_text "one copy resident" "$(copies M2.TXT | wc -l)" 1
for v in 16 08; do
    if [ -n "$(vector V2.TXT $v)" ] && [ "$(vector V2.TXT $v)" != "$(vector V0.TXT $v)" ]; then
        echo "ok: INT ${v}h hooked while resident"
    else
        echo "FAIL: INT ${v}h while resident: $(vector V2.TXT $v), before: $(vector V0.TXT $v)"; failures=$((failures + 1))
    fi
done
expect_file RC_R10.TXT 0
expect_chain "the chain after ten installs over the copy" M3.TXT M2.TXT
expect_text "memory and vectors after ten installs over the copy" "$(listing V3.TXT)" "$(listing V2.TXT)"
expect_file K3.TXT "3B00>2C1A"
expect_chain "the chain after unloading" M4.TXT M0.TXT
expect_text "memory and vectors after unloading" "$(listing V4.TXT)" "$(listing V0.TXT)"
expect_file K4.TXT "3B00>3B00"
scenario_end
