#!/bin/sh
# VORTREL with real keystrokes on a real BIOS: a table that sends each of the
# 48 function keys to the next (Alt F12 to F1), all 48 typed into KEYCODES
# reading through 10h and again through 00h; F1 with the right-hand Shift,
# Ctrl and Alt; F1 held down (20 typematic make codes, 20 replacements).
#   vortrel_keys_freedos.sh VORTREL.EXE KEYCODES.EXE kbdfile
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
scenario_begin "$1" "$2"
kbdfile=$3

# The 48 keys in table order: name, scan code, key code.
# Typed after an A that KEYCODES has read (so it is reading), twelve at a
# time, each twelve once all before are read (the BIOS buffer holds 15).
keys="A !"
for mod in "" SHIFT+ CTRL+ ALT+; do
    for n in 1 2 3 4 5 6 7 8 9 10 11 12; do keys="$keys $mod""F$n"; done
    keys="$keys !"
done
scans="3B 3C 3D 3E 3F 40 41 42 43 44 85 86 54 55 56 57 58 59 5A 5B 5C 5D 87 88
5E 5F 60 61 62 63 64 65 66 67 89 8A 68 69 6A 6B 6C 6D 6E 6F 70 71 8B 8C"
# Key i gives key i + 1, the last the first (the names in the order of the scan codes).
set --
previous=""
for mod in "" "Shift " "Ctrl " "Alt "; do
    for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
        [ -z "$previous" ] || set -- "$@" "$previous = ${mod}F$n"
        previous="${mod}F$n"
    done
done
make_key_file "$SCENARIO_DIR/NEXT.KBD" "each key the next" "$@" "$previous = F1" || exit 1
next_codes=$(set -- $scans; first=$1; shift; for s in "$@" "$first"; do echo "${s}00"; done)

scenario_batch "@echo off" "VORTREL NEXT.KBD"
errorlevel_lines in RC_IN.TXT
scenario_batch "echo enhanced" "KEYCODES /E > ENH.TXT" \
               "echo plain" "KEYCODES > PLAIN.TXT" \
               "echo right" "KEYCODES /E > RIGHT.TXT" \
               "echo held" "KEYCODES /E > HELD.TXT" \
               "VORTREL -u"
# shellcheck disable=SC2086
scenario_run_typing 60 HOLD=5 @enhanced $keys ESC @plain $keys ESC @right RSHIFT+F1 RCTRL+F1 RALT+F1 ESC \
    @held "F1*20" ESC

expect_file RC_IN.TXT 0
expect_file ENH.TXT "Press keys; Esc ends.
1E61
$next_codes
011B"
# A 00h reader gets each replacement as a plain read delivers it: VORTREL drops
# the enhanced-only codes (F11 and F12 in every shift state, 85h-8Ch) for it,
# as the IBM BIOS does, even where SeaBIOS itself would pass them on.
plain_codes=$(printf '%s\n' "$next_codes" | grep -v -E '^8[5-9A-C]00$')
expect_file PLAIN.TXT "Press keys; Esc ends.
1E61
$plain_codes
011B"
expect_file RIGHT.TXT "Press keys; Esc ends.
5500
5F00
6900
011B"
expect_file HELD.TXT "Press keys; Esc ends.
$(for i in $(seq 20); do echo 3C00; done)
011B"
scenario_end
