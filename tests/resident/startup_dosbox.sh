#!/bin/sh
# The start-up in DOSBox: words of the command tail, the program path, main's
# result as the exit code, and the whole 64 KB data segment taken although the
# header asks DOS for the minimum only.
. "$(dirname "$0")/../dosbox/scenario.sh"
scenario_begin "$1"
# The batch line "SHOWARGS  a  b " hands DOS the tail " a  b " (blank, a, two blanks, b, blank).
scenario_batch "SHOWARGS a  b  > WORDS.TXT" \
               "SHOWARGS > EMPTY.TXT" \
               "SHOWARGS 1 tab	x > TAB.TXT"
errorlevel_lines one RC1.TXT
scenario_batch "SHOWARGS 0 > ZERO.TXT"
errorlevel_lines zero RC0.TXT
scenario_batch "SHOWARGS /stack > STACK.TXT"
scenario_run
expect_file WORDS.TXT "argc=3
argv[1]=<a>
argv[2]=<b>
path=C:\\SHOWARGS.EXE"
expect_file EMPTY.TXT "argc=1
path=C:\\SHOWARGS.EXE"
expect_file TAB.TXT "argc=3
argv[1]=<1>
argv[2]=<tab	x>
path=C:\\SHOWARGS.EXE"
expect_file RC1.TXT "1"
expect_file RC0.TXT "0"
expect_file STACK.TXT "argc=2
argv[1]=</stack>
path=C:\\SHOWARGS.EXE
stack=FF80"
scenario_end
