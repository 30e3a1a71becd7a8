#!/bin/sh
# Each step waits for a screen that stays until it is typed at: the first
# prompt of MORVANE, the marker before KEYCODES.
# Ctrl-Break and critical errors with real keystrokes on FreeDOS, whose BREAK
# is on: DOS looks for a break in every call. MORVANE: Ctrl-Break in the key
# list and in the output name field beeps and changes nothing, F10 and Enter
# save the file byte for byte with exit code 0, and the batch goes on.
# KEYCODES /E: F1, then Ctrl-Break ends it with its key shown and the vectors
# 1Bh, 1Ch, 23h and 24h as before. MORVANE's save to a write-protected
# floppy in B: (QEMU's second drive, read-only) gives the editor's own reason
# line instead of DOS's question, and a name on A: then saves.
#   ctrl_break_freedos.sh MORVANE.EXE KEYCODES.EXE VECTORS.COM kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
scenario_begin "$1" "$2" "$3"
kbdfile=$4
protected="$SCENARIO_DIR/.protected.img"
mformat -C -f 1440 -i "$protected" :: || exit 1
FREEDOS_QEMU_ARGS="-drive file=$protected,format=raw,if=floppy,index=1,readonly=on"
export FREEDOS_QEMU_ARGS

scenario_batch "@echo off" "MORVANE CB.KBD"
errorlevel_lines brk RC_BRK.TXT
scenario_batch "VECTORS > V0.TXT" "echo kc" "KEYCODES /E > KC.TXT"
errorlevel_lines kc RC_KC.TXT
scenario_batch "VECTORS > V1.TXT" "MORVANE WP.KBD"
errorlevel_lines wp RC_WP.TXT
scenario_batch "echo after>AFTER.TXT"

desc="@Enter File Description"
list="@want to change"
save="@Enter Output File Name"
erase9="END BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE BACKSPACE"
# shellcheck disable=SC2086
scenario_run_typing 120 "$desc" "'ab" ENTER "$list" CTRL+BREAK +700 F10 "$save" CTRL+BREAK +700 ENTER \
    @kc F1 ! CTRL+BREAK \
    "$desc" "'wp" ENTER "$list" F10 "$save" $erase9 "'B:\\WP.KBD" ENTER "@The disk is write-protected." \
        $erase9 "'WP.KBD" ENTER

expect_file RC_BRK.TXT 0
make_key_file "$SCENARIO_DIR/CB.EXP" "ab" || exit 1
if cmp "$SCENARIO_DIR/CB.EXP" "$SCENARIO_DIR/CB.KBD"; then echo "ok: CB.KBD byte for byte"; else
    echo "FAIL: CB.KBD"; od -An -tx1 "$SCENARIO_DIR/CB.KBD" 2>&1 | head -8; failures=$((failures + 1)); fi
expect_file RC_KC.TXT 0
expect_file KC.TXT "Press keys; Esc ends.
3B00
0000"
expect_text "the vectors after KEYCODES /E ended on Ctrl-Break" "$(tr -d '\r' < "$SCENARIO_DIR/V1.TXT")" \
    "$(tr -d '\r' < "$SCENARIO_DIR/V0.TXT")"
expect_file RC_WP.TXT 0
make_key_file "$SCENARIO_DIR/WP.EXP" "wp" || exit 1
if cmp "$SCENARIO_DIR/WP.EXP" "$SCENARIO_DIR/WP.KBD"; then echo "ok: WP.KBD saved on A: after the failed save"; else
    echo "FAIL: WP.KBD"; failures=$((failures + 1)); fi
if mdir -b -i "$protected" :: 2>/dev/null | grep -q .; then echo "FAIL: a file on the write-protected floppy"
    failures=$((failures + 1)); else echo "ok: the write-protected floppy stays empty"; fi
if grep -a -q -e "Abort" -e "Terminate batch" -e "\^C" "$SCENARIO_DIR/.freedos/output.txt"; then
    echo "FAIL: DOS wrote over the programs' screens:"; grep -a -e "Abort" -e "Terminate batch" -e "\^C" \
        "$SCENARIO_DIR/.freedos/output.txt"; failures=$((failures + 1)); else echo "ok: no text of DOS's"; fi
expect_file AFTER.TXT after
scenario_end
