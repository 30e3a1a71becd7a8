#!/bin/sh
# VORTREL resident under the shell's own line input (FreeCOM's, or MS-DOS
# 4.00's COMMAND.COM), with real keystrokes: a command line typed at the prompt with remapped function keys among the
# letters arrives exactly, with each key held 50, 10 and 1 ms; then 200 keys
# typed in bursts of 10 (letters, digits and remapped function keys) reach
# KEYCODES in order, none lost and none doubled.
# (FreeCOM drops the key typed after a Ctrl-Break at its prompt, with or
# without VORTREL: no Ctrl-Break here.)
#   vortrel_prompt_freedos.sh VORTREL.EXE KEYCODES.EXE kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
scenario_begin "$1" "$2"
# F1 gives x, F2 Y, F3 7, Shift F4 ".", Alt F5 v.
kbdfile=$3
make_key_file "$SCENARIO_DIR/CHARS.KBD" chars &&
    put_key_code "$SCENARIO_DIR/CHARS.KBD" 3B 2D78 3C 1559 3D 0837 57 342E 6C 2F76 || exit 1

# The typed line: echo a<F1>b<F2><F3>c<Shift F4><Alt F5>d>LINEnn.TXT; then
# "M nn", whose output (M.BAT: markNN) differs from what was typed. A batch
# file, since COMMAND.COM 4.00 expands no %VARIABLE% typed at its prompt.
# (Blanks are typed as SPACE: the words of the key script are split by the shell.)
line() { echo "HOLD=$1 'echo SPACE 'a F1 'b F2 F3 'c SHIFT+F4 ALT+F5 'd>LINE$1.TXT ENTER 'm SPACE '$1 ENTER @mark$1"; }
printf '@echo mark%%1\r\n' > "$SCENARIO_DIR/M.BAT"
scenario_batch "@echo off" "VORTREL CHARS.KBD" "echo prompt" "COMMAND" "echo burst" \
               "KEYCODES /E > BURST.TXT" "VORTREL -u"

# 200 keys: the same 40 (26 letters, 9 digits, 5 function keys) five times,
# in bursts of 10 typed with a hold time of 1 ms, each once KEYCODES has read
# all before (a Q first: KEYCODES is reading once it is gone from the BIOS
# buffer). A burst fits the BIOS buffer (15 keys) while KEYCODES waits for
# the floppy, as every 512 bytes of its output make it do.
burst="A B C D E F1 F G H I ! J K F2 L M N O P Q F3 ! R S T U V W X SHIFT+F4 Y Z ! 1 2 3 4 ALT+F5 5 6 7 8 9"
burst_codes="1E61 3062 2E63 2064 1265 2D78 2166 2267 2368 1769 246A 256B 1559 266C 326D 316E 186F 1970 1071 0837
1372 1F73 1474 1675 2F76 1177 2D78 342E 1579 2C7A 0231 0332 0433 0534 2F76 0635 0736 0837 0938 0A39"
# shellcheck disable=SC2046
scenario_run_typing 90 @prompt $(line 50) $(line 10) $(line 1) "'exit" ENTER @burst Q ! HOLD=1 \
    $burst ! $burst ! $burst ! $burst ! $burst ESC

for hold in 50 10 1; do expect_file "LINE$hold.TXT" "axbY7c.vd"; done
expected=$(for n in 1 2 3 4 5; do printf '%s\n' $burst_codes; done)
expect_file BURST.TXT "Press keys; Esc ends.
1071
$expected
011B"
scenario_end
