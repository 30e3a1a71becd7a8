#!/bin/sh
# The start-up in DOSBox: words of the command tail, the program path and main's
# result as the exit code.
. "$(dirname "$0")/../dosbox/scenario.sh"
scenario_begin "$1"
# The batch line "SHOWARGS  a  b " hands DOS the tail " a  b " (blank, a, two blanks, b, blank).
scenario_batch "SHOWARGS a  b  > WORDS.TXT" \
               "SHOWARGS > EMPTY.TXT" \
               "SHOWARGS 1 tab	x > TAB.TXT"
errorlevel_lines one RC1.TXT
scenario_batch "SHOWARGS 0 > ZERO.TXT"
errorlevel_lines zero RC0.TXT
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
scenario_end
