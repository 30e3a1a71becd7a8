#!/bin/sh
# pcsim run in a terminal, driven through tmux: keys with modifiers reach the
# program as BIOS codes, CP437 boxes are drawn, the exit code is the program's,
# and the terminal settings are the same afterwards, also after a signal.
# The screen is drawn while a program runs, and a one-second wait on the
# tick count takes a second. Ctrl+C is the keyboard's Ctrl-Break: KEYCODES shows its key 0000 and ends. When
# a program ends, its last screen stays in the terminal with the exit status under it. The
# shell's first screen says what it is and how to leave; it keeps a resident program for the
# next ones, lists memory, loads high with LH and redirects output. A terminal smaller than the
# PC screen gets one line saying so, and shows the rows and columns around the cursor with a
# last row saying which. A batch file that loops shows its output, asks whether to
# end at Ctrl+C (also while a program it runs waits for a key), and Ctrl+\ ends pcsim in a loop
# that writes nothing. Standard input that is no terminal ends the shell (status 0) at its end,
# and a program run gets a Ctrl-Z and is stopped when it waits for more. Every pane is on a tmux
# server of its own.
# usage: terminal_test.sh PCSIM KEYCODES.EXE FIXTURE_DIR VORTREL.EXE SAMPLE.KBD MORVANE.EXE
set -u
pcsim=$1
dir=$(mktemp -d)      # drive C:
state=$(mktemp -d)    # exit codes and terminal settings
bat=$(mktemp -d)      # drive C: with batch files
cp "$2" "$dir/KEYCODES.EXE"
cp "$3/box.bin" "$dir/BOX.COM"
cp "$3/tsr.bin" "$dir/TSR.COM"
cp "$3/readkey.bin" "$dir/READKEY.COM"
cp "$3/pause.bin" "$dir/PAUSE.COM"
cp "$4" "$dir/VORTREL.EXE" || exit 1
cp "$5" "$dir/SAMPLE.KBD" || exit 1
runs=0
sock=""
fail=0
t() { tmux -L "$sock" "$@"; }
# Ends the current server and removes its socket file, which tmux leaves.
stop_server() {
    [ -n "$sock" ] || return 0
    t kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"
}
cleanup() { stop_server; rm -rf "$dir" "$state" "$bat"; }
trap cleanup EXIT

# Starts COMMAND in a fresh pane (80x25, or WIDTH x HEIGHT) on a server of its
# own, recording stty before and after.
start() {
    stop_server
    runs=$((runs + 1))
    sock="pcsim-test-$$-$runs"
    rm -f "$state/exit" "$state/before" "$state/after"
    t new-session -d -x "${2:-80}" -y "${3:-25}" \
        "stty -g > $state/before; $1; echo \$? > $state/exit; stty -g > $state/after; sleep 30"
}

# Waits up to 5 s for TEXT on the screen.
wait_for() {
    i=0
    while [ $i -lt 50 ]; do
        if t capture-pane -p | grep -qF -- "$1"; then return 0; fi
        sleep 0.1
        i=$((i + 1))
    done
    echo "FAIL: '$1' not on screen:"; t capture-pane -p
    fail=1
    return 1
}

wait_exit() {
    i=0
    while [ ! -s "$state/after" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    if [ "$(cat "$state/exit" 2>/dev/null)" != "$1" ]; then
        echo "FAIL: exit code $(cat "$state/exit" 2>/dev/null), expected $1"; fail=1
    fi
    if ! cmp -s "$state/before" "$state/after"; then echo "FAIL: terminal settings not restored"; fail=1; fi
}

start "$pcsim run --drive $dir KEYCODES /E"
wait_for "Press keys"
t send-keys F1; wait_for "3B00"
t send-keys S-F1; wait_for "5400"
t send-keys M-F12; wait_for "8C00"
t send-keys C-F5; wait_for "6200"
t send-keys BTab; wait_for "0F00"
t send-keys Up; wait_for "48E0"
t send-keys Enter; wait_for "1C0D"
t send-keys C-c; wait_for "0000"
wait_exit 0

start "$pcsim run --drive $dir BOX.COM"
wait_for "╔═══╗"
wait_for "║PC!║"
wait_for "╚═══╝"
# Yellow on blue: bright yellow (93, or bold 33) on a blue background (44).
if ! t capture-pane -p -e | grep -F "╔" | grep -qE '(93m|1m.*33m|33m.*1m).*44m|44m.*(93m|33m)'; then
    echo "FAIL: box not drawn yellow on blue:"; t capture-pane -p -e | head -3 | cat -v; fail=1
fi
t send-keys a
wait_exit 7
# The last screen stays, the exit status on a line under it.
wait_for "║PC!║"
if ! t capture-pane -p | grep -A1 -F "╚═══╝" | grep -qx '\[exited, exit code 7\]'; then
    echo "FAIL: no exit status under the last screen:"; t capture-pane -p; fail=1
fi

start "$pcsim run --drive $dir PAUSE.COM"
wait_for "WAIT"
shown=$(date +%s%N)
wait_for "DONE"
waited=$(( ($(date +%s%N) - shown) / 1000000 ))
[ $waited -ge 700 ] || { echo "FAIL: the one-second wait took ${waited} ms"; fail=1; }
t send-keys a
wait_exit 0

start "sh -c 'echo \$\$ > $state/pid; exec $pcsim run --drive $dir KEYCODES'"
wait_for "Press keys"
kill -TERM "$(cat "$state/pid")"
wait_exit 143

start "$pcsim shell --drive $dir"
wait_for 'C:\>'
first=$(t capture-pane -p | head -2)
case "$first" in
"pcsim shell: a DOS prompt; drive C: is $dir
HELP lists the commands and keys. EXIT (or Ctrl+\\ at any time) leaves pcsim.") ;;
*) echo "FAIL: first screen:"; echo "$first"; fail=1 ;;
esac
t send-keys dir Enter
wait_for "READKEY  COM"; wait_for "7 file(s)"
t send-keys TSR Enter
wait_for "[resident, exit code 0]"
t send-keys mem Enter
wait_for "TSR"
t send-keys "READKEY 0" Enter
sleep 0.3
t send-keys F1
wait_for "5400"
t send-keys cls Enter
sleep 0.3
t send-keys "LH VORTREL SAMPLE.KBD" Enter
wait_for "[resident, exit code 0]"
t send-keys cls Enter
sleep 0.3
t send-keys mem Enter
wait_for " SC"
if ! t capture-pane -p | grep -qE '^ [C-E][0-9A-F]{3} .* VORTREL'; then
    echo "FAIL: VORTREL not loaded above A000h:"; t capture-pane -p; fail=1
fi
t send-keys cls Enter
sleep 0.3
t send-keys "KEYCODES 3B00 > K.TXT" Enter
wait_for "[exited, exit code 0]"
if t capture-pane -p | grep -q "bad code" || ! grep -q "^3B00>4700" "$dir/K.TXT"; then
    echo "FAIL: KEYCODES 3B00 > K.TXT not redirected:"; t capture-pane -p; cat "$dir/K.TXT"; fail=1
fi
t send-keys cls Enter
sleep 0.3
t send-keys "TYPE K.TXT" Enter
wait_for "3B00>4700"     # F1 through both resident copies: TSR, then VORTREL's table
t send-keys exit Enter
wait_exit 0

# A small terminal: one line before the shell or the program starts.
start "$pcsim shell --drive $dir" 60 20
wait_for "pcsim: this terminal is 60x20, the PC screen 80x25"
wait_for 'C:\>'
wait_for "pcsim: rows 1-19, columns 1-60 of 80x25"
# The prompt further down than 19 rows, and a line longer than 60 columns:
# the view follows the cursor, the last row says what it shows.
for n in 1 2 3 4 5 6 7 8; do t send-keys "echo line$n" Enter; done
t send-keys "echo 123456789012345678901234567890123456789012345678901234567890end"
wait_for "567890end"
wait_for "columns 14-73 of 80x25"
t send-keys Enter
wait_for "pcsim: rows 7-25, columns 1-60 of 80x25"
t send-keys exit Enter
wait_exit 0

# A full-screen program with the cursor off: its line of keys further down
# stays in sight, the empty rows left out.
cp "$6" "$bat/MORVANE.EXE" || exit 1
start "$pcsim run --silent --drive $bat MORVANE.EXE X.KEY" 60 20
wait_for "Enter File Description"
t send-keys x Enter
wait_for "Enter - Select Choice     F10 - Save file and exit"
wait_for "pcsim: 19 rows (empty ones left out), columns 1-60 of 80x25"
t send-keys Escape
wait_exit 0

start "$pcsim run --drive $dir KEYCODES" 70 24
wait_for "pcsim: this terminal is 70x24, the PC screen 80x25"
wait_for "Press keys"
t send-keys Escape
wait_exit 0

# Batch files that never end.
cp "$3/readkey.bin" "$bat/READKEY.COM"
printf ':LOOP\r\nECHO looping\r\nGOTO LOOP\r\n' > "$bat/LOOP.BAT"
printf '@ECHO OFF\r\n:A\r\nGOTO A\r\n' > "$bat/QUIET.BAT"
printf '@ECHO OFF\r\n:B\r\nREADKEY 0\r\nGOTO B\r\n' > "$bat/KEYS.BAT"
start "$pcsim shell --drive $bat"
wait_for 'C:\>'
t send-keys LOOP Enter
wait_for "looping"
t send-keys C-c
wait_for "Terminate batch job (Y/N)?"
t send-keys y
wait_for "Terminate batch job (Y/N)? Y"
t send-keys cls Enter
sleep 0.3
t send-keys KEYS Enter
sleep 0.5
t send-keys x; wait_for "2D78"
# DOS ends READKEY for the break (its ^C echoed once), then the batch asks.
t send-keys C-c; wait_for "Terminate batch job (Y/N)?"
t send-keys n
t send-keys z; wait_for "2C7A"
t send-keys C-c
t send-keys y
wait_for "Terminate batch job (Y/N)? Y"
t send-keys QUIET Enter
sleep 0.5
t send-keys 'C-\'
wait_exit 0

# No terminal on standard input.
start "$pcsim shell --drive $bat < /dev/null"
wait_exit 0
start "printf 'ECHO piped > OUT.TXT\\r' | $pcsim shell --drive $bat"
wait_exit 0
grep -q "^piped" "$bat/OUT.TXT" || { echo "FAIL: the piped line did not run"; fail=1; }
start "printf a | $pcsim run --drive $dir KEYCODES"
wait_exit 125
wait_for "1E61"
wait_for "2C1A"
wait_for "[pcsim: end of input: the program waits for more]"

exit $fail
