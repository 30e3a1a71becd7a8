#!/bin/sh
# VORTREL /?, /S and /C in DOSBox, and MORVANE /? and KEYCODES /?: the same
# text through DOS as in pcsim, redirected into files, and the exit codes a
# batch file sees.
#   switches_dosbox.sh PCSIM VORTREL.EXE MORVANE.EXE KEYCODES.EXE SAMPLE.KBD
pcsim=$1
. "$(dirname "$0")/../dosbox/scenario.sh"
scenario_begin "$2" "$3" "$4" "$5"

scenario_batch "VORTREL /? > HELP.TXT"
errorlevel_lines help RC_HELP.TXT
scenario_batch "VORTREL /S > NONE.TXT"
errorlevel_lines none RC_NONE.TXT
scenario_batch "VORTREL /C SAMPLE.KBD > CHECK.TXT"
errorlevel_lines check RC_CHECK.TXT
scenario_batch "VORTREL SAMPLE.KBD" \
               "VORTREL /s > STATUS.TXT"
errorlevel_lines status RC_STAT.TXT
scenario_batch "VORTREL -u" \
               "MORVANE /? > MHELP.TXT"
errorlevel_lines mhelp RC_MHELP.TXT
scenario_batch "KEYCODES /? > KHELP.TXT"
scenario_run 60

# pcsim's output for the same command, CRs dropped.
in_pcsim() { "$pcsim" exec --drive "$SCENARIO_DIR" "$@" | tr -d '\r'; }
expect_file HELP.TXT "$(in_pcsim VORTREL.EXE /?)"
expect_file MHELP.TXT "$(in_pcsim MORVANE.EXE /?)"
expect_file KHELP.TXT "$(in_pcsim KEYCODES.EXE /?)"
expect_file RC_HELP.TXT "0"
expect_file RC_MHELP.TXT "0"
expect_file NONE.TXT "Vortrel is not installed."
expect_file RC_NONE.TXT "1"
expect_file CHECK.TXT "212 bytes, the size of a key file.
F1 -> F2
Shift F1 -> White Home
Alt F12 -> F11
The install takes this file as it is."
expect_file RC_CHECK.TXT "0"
expect_file RC_STAT.TXT "0"
first=$(tr -d '\r' < "$SCENARIO_DIR/STATUS.TXT" | head -n 2)
if printf '%s\n' "$first" | tr '\n' '|' |
       grep -Eq '^Vortrel is resident at segment [A-F][0-9A-F]{3} in upper memory:\|  [0-9]+ bytes, version 1\.00\.\|$'; then
    echo "ok: STATUS.TXT where, size and version: $first"
else
    echo "FAIL: STATUS.TXT where, size and version: $first"; failures=$((failures + 1))
fi
rest=$(tr -d '\r' < "$SCENARIO_DIR/STATUS.TXT" | tail -n +3)
expected="F1 -> F2
Shift F1 -> White Home
Alt F12 -> F11
The resident copy does not keep the key file's description."
expect_text "STATUS.TXT keys" "$rest" "$expected"
scenario_end
