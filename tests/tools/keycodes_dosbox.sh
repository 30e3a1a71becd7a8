#!/bin/sh
# KEYCODES in DOSBox: codes stored with function 05h come back through 00h and
# 10h as a PC BIOS delivers them, and a key the plain read drops does not hang it.
. "${SCENARIO_HELPERS:-$(dirname "$0")/../dosbox/scenario.sh}"
scenario_begin "$1"
scenario_batch "KEYCODES 3B00 1E61 4800 48E0 > PLAIN.TXT"
errorlevel_lines plain RC.TXT
scenario_batch "KEYCODES /E 8500 48E0 > ENHANCED.TXT" \
               "KEYCODES 8500 > DROPPED.TXT" \
               "KEYCODES /P 3B00 > PEEKS.TXT"
scenario_run
expect_file PLAIN.TXT "3B00>3B00
1E61>1E61
4800>4800
48E0>4800"
expect_file RC.TXT "0"
expect_file ENHANCED.TXT "8500>8500
48E0>48E0"
expect_file DROPPED.TXT "8500>$(plain_read 8500)"
expect_file PEEKS.TXT "3B00>3B00 peeks 3B00 3B00 3B00"
scenario_end
