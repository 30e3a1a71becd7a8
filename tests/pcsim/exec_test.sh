#!/bin/sh
# pcsim exec, as a script uses it: the program's output on standard output and
# its exit code as pcsim's own; keys typed when the program waits for them (or
# after some ticks), 0000 a Ctrl-Break; MCBLIST walking DOS's memory chain, loaded low and high.
#   exec_test.sh PCSIM KEYCODES.EXE SHOWARGS.EXE MCBLIST.EXE MORVANE.EXE
pcsim=$1; keycodes=$2; showargs=$3; mcblist=$4; morvane=$5
fail=0
drive=$(mktemp -d) || exit 1
trap 'rm -rf "$drive"' EXIT
check() {  # NAME ACTUAL EXPECTED
    [ "$2" = "$3" ] || { echo "FAIL: $1:"; echo "$2"; echo "--- expected"; echo "$3"; fail=1; }
}

raw=$("$pcsim" exec --keys 8C00,011B "$keycodes" /E)
status=$?
check "KEYCODES output" "$(printf '%s' "$raw" | tr -d '\r')" "Press keys; Esc ends.
8C00
011B"
check "KEYCODES exit code" $status 0
raw=$("$pcsim" exec --keys 1E61,011B --keys-after 4 "$keycodes")
check "KEYCODES, keys after 4 ticks" "$(printf '%s' "$raw" | tr -d '\r')" "Press keys; Esc ends.
1E61
011B"
# The key 0000 is a Ctrl-Break: KEYCODES /E shows it and ends as on Esc, and
# DOS neither echoes ^C nor ends the program through INT 23h.
raw=$("$pcsim" exec --keys 1E61,0000 "$keycodes" /E)
check "KEYCODES /E after Ctrl-Break, exit code" $? 0
check "KEYCODES /E after Ctrl-Break" "$(printf '%s' "$raw" | tr -d '\r')" "Press keys; Esc ends.
1E61
0000"
"$pcsim" exec "$showargs" 7 > /dev/null
check "SHOWARGS 7 exit code" $? 7

# The editor clears typed-ahead keys at its start: each key is typed when it
# waits. A description, Enter, F10 to save, Enter to take the name.
cp "$morvane" "$drive/MORVANE.EXE"
"$pcsim" exec --drive "$drive" --keys 2D78,1C0D,4400,1C0D MORVANE.EXE X.KBD > /dev/null
check "MORVANE exit code" $? 0
check "MORVANE saved X.KBD" "$(wc -c < "$drive/X.KBD" 2>/dev/null) $(head -c 1 "$drive/X.KBD" 2>/dev/null)" "212 x"

# MCBLIST: the chain from the list of lists, its own block among the
# blocks; it links upper memory for its walk, so the chain goes on through
# DOS's block at 9FFFh to the end of upper memory, loaded low or high.
low=$("$pcsim" exec "$mcblist" | tr -d '\r')
check "MCBLIST exit code" $? 0
check "MCBLIST: its own block, conventional" \
    "$(printf '%s\n' "$low" | awk '$4 == "RT" && $5 == "MCBL" { print ($1 < "9FFF") }')" 1
check "MCBLIST: DOS's block at 9FFFh" "$(printf '%s\n' "$low" | grep -c '^9FFF 0008 ')" 1
set -- $(printf '%s\n' "$low" | tail -1)
check "MCBLIST: the chain ends at F000h" "$(printf '%04X' $((0x$1 + 0x$3 + 1)))" F000
high=$("$pcsim" exec --high "$mcblist" | tr -d '\r')
check "MCBLIST --high: DOS's block at 9FFFh" "$(printf '%s\n' "$high" | grep -c '^9FFF 0008 ')" 1
check "MCBLIST --high: its own block, upper" \
    "$(printf '%s\n' "$high" | awk '$4 == "RT" && $5 == "MCBL" { print ($1 >= "C000") }')" 1
[ $fail -eq 0 ] && echo "exec: output, exit codes, keys and memory as the programs gave them"
exit $fail
