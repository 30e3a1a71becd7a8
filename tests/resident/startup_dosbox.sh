#!/bin/sh
# The start-up in DOSBox: words of the command tail, the program path, main's
# result as the exit code, and the whole 64 KB data segment taken although the
# header asks DOS for the minimum only, which lets LH load the program into
# upper memory.
. "$(dirname "$0")/../dosbox/scenario.sh"
scenario_begin "$1"
# The batch line "SHOWARGS  a  b " hands DOS the tail " a  b " (blank, a, two blanks, b, blank).
scenario_batch "SHOWARGS a  b  > WORDS.TXT" \
               "SHOWARGS > EMPTY.TXT" \
               "SHOWARGS 1 tab	x > TAB.TXT"
errorlevel_lines one RC1.TXT
scenario_batch "SHOWARGS 0 > ZERO.TXT"
errorlevel_lines zero RC0.TXT
scenario_batch "SHOWARGS /stack > STACK.TXT" "LH SHOWARGS /psp /stack > HIGH.TXT"
scenario_run
expect_file WORDS.TXT "argc=3
argv[1]=<a>
argv[2]=<b>
path=C:\\SHOWARGS.EXE"
expect_file EMPTY.TXT "argc=1
path=C:\\SHOWARGS.EXE"
# A tab separates words as a blank does.
expect_file TAB.TXT "argc=4
argv[1]=<1>
argv[2]=<tab>
argv[3]=<x>
path=C:\\SHOWARGS.EXE"
expect_file RC1.TXT "1"
expect_file RC0.TXT "0"
high_psp=$(psp_of HIGH.TXT)
expect_text "LH: PSP in upper memory" "$([ "$(printf '%d' "0x${high_psp:-0}")" -ge $((0xA000)) ] && echo yes || echo "psp=$high_psp")" "yes"
expect_text "LH: the whole data segment" "$(tr -d '\r' < "$SCENARIO_DIR/HIGH.TXT" | grep '^stack=')" "stack=FF80"
expect_file STACK.TXT "argc=2
argv[1]=</stack>
path=C:\\SHOWARGS.EXE
stack=FF80"
scenario_end
