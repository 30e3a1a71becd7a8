#!/bin/sh
# Every form of the VORTREL command line on FreeDOS's FAT floppy, against
# VORTREL.TXT: the message under the banner box, the exit code and the error
# beep (counted from the speaker's port writes), with nothing resident and
# with a copy resident (which every refused name leaves in place, with its
# table). Hidden, system and read-only key files get their attributes from DOS
# (SETATTR.COM), which keeps them as set: hidden and system ones are refused,
# a read-only one installs, and none loses an attribute. Devices, a folder,
# wildcards, a name of 80 characters, missing files; /S, /C and /? (their
# texts against pcsim's for the same files); and at the end the memory chain
# and the vectors 16h and 08h as at the start. Last, a copy that cannot be
# removed (HOOK16.COM has hooked INT 16h after it): -u says so and the copy
# keeps its table; an install gives it the new table where it is.
#   vortrel_forms_freedos.sh VORTREL.EXE KEYCODES.EXE SCRDUMP.EXE MCBLIST.EXE MEMSTATE.COM
#                            SETATTR.COM kbdfile PCSIM SAMPLE.KBD HOOK16.COM
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
scenario_begin "$1" "$2" "$3" "$4" "$5" "$6" "$9" "${10}"
kbdfile=$7; pcsim=$8
make_key_file "$SCENARIO_DIR/FIRST.KBD" first && put_key_code "$SCENARIO_DIR/FIRST.KBD" 3B 2C1A || exit 1
for name in HIDDEN SYSTEM RDONLY; do make_key_file "$SCENARIO_DIR/$name.KBD" "$name" "F1 = F3" || exit 1; done
head -c 100 "$SCENARIO_DIR/FIRST.KBD" > "$SCENARIO_DIR/SHORT.KBD"
mkdir "$SCENARIO_DIR/KEYDIR"
long=$(printf 'A%.0s' $(seq 76)).KBD

# VORTREL with ARGS: screen into SCR_NAME.TXT, exit code into RC_NAME.TXT.
vortrel() {
    scenario_batch "CLS" "VORTREL$2"
    errorlevel_lines "$1" "RC_$1.TXT"
    scenario_batch "SCRDUMP > SCR_$1.TXT"
}
# NAME|ARGS|EXIT CODE|MESSAGE|BEEP: the forms refused, with nothing resident.
unresident="U0| -u|1|Vortrel is not installed.|beep
NOAR||1|You must supply the file name on the command line.|beep
TWO| FIRST.KBD SECOND.KBD|1|You must supply the file name on the command line.|beep
THRE| a -b -u|1|You must supply the file name on the command line.|beep
USER| MY-USER.KBD|1|Vortrel is not installed.|beep
FIRU| FIRST.KBD -u|1|Vortrel is not installed.|beep
NOFI| MISSING.KBD|1|The file name was invalid.|beep
DIR| KEYDIR|1|The file name was invalid.|beep
WILD| *.KBD|1|The file name was invalid.|beep
LONG| $long|1|The file name was invalid.|beep
HID| HIDDEN.KBD|1|The file name was invalid.|beep
SYS| SYSTEM.KBD|1|The file name was invalid.|beep
NUL| NUL|1|The file name was invalid.|beep
CON| CON|1|The file name was invalid.|beep
PRN| PRN|1|The file name was invalid.|beep
AUX| AUX|1|The file name was invalid.|beep
NULK| NUL.KBD|1|The file name was invalid.|beep"
# The same names refused while a copy is resident.
resident="RNOF| MISSING.KBD|1|The file name was invalid.|beep
RHID| HIDDEN.KBD|1|The file name was invalid.|beep
RSYS| SYSTEM.KBD|1|The file name was invalid.|beep
RCON| CON|1|The file name was invalid.|beep
RWIL| *.KBD|1|The file name was invalid.|beep"
forms() { printf '%s\n' "$1" | while IFS='|' read -r name args code message beep; do vortrel "$name" "$args"; done; }

scenario_batch "@echo off" "MCBLIST > MCB0.TXT" "MEMSTATE > MEM0.TXT" \
    "SETATTR 02 HIDDEN.KBD > AT_HID.TXT" "SETATTR 04 SYSTEM.KBD > AT_SYS.TXT" "SETATTR 01 RDONLY.KBD > AT_RO.TXT"
forms "$unresident"
scenario_batch "VORTREL /S > S0.TXT"
errorlevel_lines s0 RC_S0.TXT
vortrel I1 " FIRST.KBD"
scenario_batch "KEYCODES 3B00 > K1.TXT"
forms "$resident"
scenario_batch "KEYCODES 3B00 > K2.TXT" "MCBLIST > MCB2.TXT"
vortrel RO " RDONLY.KBD"
scenario_batch "KEYCODES 3B00 > K3.TXT" "VORTREL /S > S1.TXT"
errorlevel_lines s1 RC_S1.TXT
scenario_batch "MCBLIST > MCB3.TXT"
# /C: a key file, one with findings, a name that unloads, a missing and a hidden file.
for check in "CSAM SAMPLE.KBD" "CSHO SHORT.KBD" "CUSE MY-USER.KBD" "CMIS MISSING.KBD" "CHID HIDDEN.KBD"; do
    scenario_batch "CLS" "VORTREL /C ${check#* } > ${check% *}.TXT"
    errorlevel_lines "${check% *}" "RC_${check% *}.TXT"
    scenario_batch "SCRDUMP > SCR_${check% *}.TXT"
done
scenario_batch "VORTREL /? > HELP.TXT"
errorlevel_lines help RC_HELP.TXT
vortrel U1 " -u"
vortrel U2 " -U"
scenario_batch "KEYCODES 3B00 > K4.TXT" \
    "SETATTR .. HIDDEN.KBD > AT_HID2.TXT" "SETATTR .. SYSTEM.KBD > AT_SYS2.TXT" "SETATTR .. RDONLY.KBD > AT_RO2.TXT" \
    "MCBLIST > MCB9.TXT" "MEMSTATE > MEM9.TXT"
scenario_batch "VORTREL FIRST.KBD" "HOOK16"
vortrel STUK " -u"
scenario_batch "KEYCODES 3B00 > K4S.TXT"
vortrel STUI " SAMPLE.KBD"
scenario_batch "KEYCODES 3B00 > K5.TXT" "MCBLIST > MCB5.TXT"
FREEDOS_TRACE=1 scenario_run 120

message() { screen_line "SCR_$1.TXT" 6; }
outcomes() {
    printf '%s\n' "$1" | while IFS='|' read -r name args code message beep; do
        expect_file "RC_$name.TXT" "$code"
        expect_text "message of VORTREL$args" "$(message "$name")" "$message"
    done
}
# The same checks, counted here: the loop above runs in a subshell.
outcomes "$unresident" > "$SCENARIO_DIR/.checks"
outcomes "$resident" >> "$SCENARIO_DIR/.checks"
cat "$SCENARIO_DIR/.checks"
failures=$((failures + $(grep -c '^FAIL' "$SCENARIO_DIR/.checks")))

expect_file AT_HID.TXT 02
expect_file AT_SYS.TXT 04
expect_file AT_RO.TXT 01
expect_file S0.TXT "Vortrel is not installed."
expect_file RC_S0.TXT 1
expect_file RC_I1.TXT 0
expect_text "nothing under the banner after installing" "$(message I1)" ""
expect_file K1.TXT "3B00>2C1A"
expect_file K2.TXT "3B00>2C1A"
copies() { tr -d '\r' < "$SCENARIO_DIR/$1" | awk '$4 == "RT" && $5 == "VRTL" { print $2, $3 }'; }
expect_text "one copy after the refused names" "$(copies MCB2.TXT | wc -l)" 1
expect_file RC_RO.TXT 0
expect_file K3.TXT "3B00>3D00"
expect_file RC_S1.TXT 0
copy=$(copies MCB3.TXT)
# Upper memory where DOS offers it, which the copy takes by itself.
expect_text "the copy's place" "$(memory_of "${copy% *}")" "$(upper_memory && echo upper || echo conventional) memory"
expect_text "/S while resident" "$(tr -d '\r' < "$SCENARIO_DIR/S1.TXT")" \
"Vortrel is resident at segment ${copy% *} in $(memory_of "${copy% *}"):
  $((0x${copy#* } * 16)) bytes, version 1.00.
F1 -> F3
The resident copy does not keep the key file's description."
# /C and /? as in pcsim, which runs the same program on the same files.
in_pcsim() { "$pcsim" exec --drive "$SCENARIO_DIR" VORTREL.EXE "$@" | tr -d '\r'; }
for check in "CSAM SAMPLE.KBD 0" "CSHO SHORT.KBD 2+" "CUSE MY-USER.KBD 1" "CMIS MISSING.KBD 1"; do
    set -- $check
    expect_file "$1.TXT" "$(in_pcsim /C "$2")"
    expect_file "RC_$1.TXT" "$3"
done
expect_text "/C of a missing file" "$(message CMIS)" "The file name was invalid."
expect_file RC_CHID.TXT 1
expect_text "/C of a hidden file" "$(message CHID)" "The file name was invalid."
expect_file HELP.TXT "$(in_pcsim /?)"
expect_file RC_HELP.TXT 0
expect_file RC_U1.TXT 1
expect_text "unloaded" "$(message U1)" "Vortrel has been unloaded."
expect_file RC_U2.TXT 1
expect_text "-U once more" "$(message U2)" "Vortrel is not installed."
expect_file K4.TXT "3B00>3B00"
expect_file AT_HID2.TXT 02
expect_file AT_SYS2.TXT 04
expect_file AT_RO2.TXT 01
expect_chain "the memory chain as at the start" MCB9.TXT MCB0.TXT
expect_text "the largest block and the vectors as at the start" "$(tr -d '\r' < "$SCENARIO_DIR/MEM9.TXT")" "$(tr -d '\r' < "$SCENARIO_DIR/MEM0.TXT")"

expect_file RC_STUK.TXT 1
expect_text "-u under another hook" "$(message STUK)" "Vortrel could not be removed from memory."
expect_file K4S.TXT "3B00>2C1A"
expect_file RC_STUI.TXT 0
expect_text "an install under another hook" "$(message STUI)" ""
expect_file K5.TXT "3B00>3C00"
expect_text "still one copy" "$(copies MCB5.TXT | wc -l)" 1

# The error beeps: a tone starts where a write to port 61h switches both
# speaker bits on after a write that had them off.
beeps=$(awk '$2 == "61h" { on = (("0x" substr($3, 1, 2)) + 0) % 4 == 3; if (on && !was) n++; was = on } END { print n + 0 }' \
    "$SCENARIO_DIR/.freedos/ports.log")
expected_beeps=$(printf '%s\n%s\n' "$unresident" "$resident" | grep -c '|beep$')
# /C of the missing and the hidden file beep as the install does, -U once
# more and -u under another hook too.
expect_text "error beeps" "$beeps" "$((expected_beeps + 4))"
scenario_end
