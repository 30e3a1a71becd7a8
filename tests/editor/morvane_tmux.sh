#!/bin/sh
# MORVANE.EXE end to end in a terminal: `pcsim run` inside a detached tmux
# session, keys sent with send-keys as a user would type them, the saved key
# file checked byte for byte, and the terminal given back as it was (normal
# screen, visible cursor, the same tty settings, a working shell).
#   morvane_tmux.sh PCSIM MORVANE.EXE
pcsim=$1; morvane=$2
drive=$(mktemp -d) || exit 1
session="morvane-e2e-$$"
# A tmux server of its own: no other session on the machine shares its
# options, environment or terminal settings.
t() { tmux -L "$session" "$@"; }
# The server ends with the test, and its socket file (which tmux leaves) goes.
trap 't kill-server 2>/dev/null; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$session"; rm -rf "$drive"' EXIT
cp "$morvane" "$drive/MORVANE.EXE" || exit 1

fail() { echo "FAIL: $*"; t capture-pane -p -t "$session" 2>/dev/null; exit 1; }

# Waits up to 20 s until the pane shows the text.
wait_for() {
    i=0
    while ! t capture-pane -p -t "$session" | grep -qF -- "$1"; do
        i=$((i + 1))
        [ $i -gt 200 ] && fail "never saw: $1"
        sleep 0.1
    done
}
keys() { t send-keys -t "$session" "$@"; }

t new-session -d -s "$session" -x 80 -y 25 "sh" || exit 1
t set-option -t "$session" remain-on-exit on >/dev/null
keys "PS1='ready> '" Enter
wait_for "ready>"
keys "stty -g > '$drive/stty.before'; clear" Enter
sleep 0.3

keys "'$pcsim' run --silent --drive '$drive' MORVANE.EXE TERM.KEY; echo \"exit=\$?\" > '$drive/status'" Enter
wait_for "Enter File Description"
keys "typed in tmux" Enter
wait_for "Select the key you want to change:"
keys Down Enter                          # F2
wait_for "Select the key you want to substitute:"
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15; do keys Down; done
keys Enter                               # substitute 15: Gray Up Arrow
wait_for "Gray Up Arrow"
keys F10
wait_for "Enter Output File Name"
keys Enter

i=0
while [ ! -s "$drive/status" ]; do
    i=$((i + 1)); [ $i -gt 200 ] && fail "the editor did not end"; sleep 0.1
done
[ "$(cat "$drive/status")" = "exit=0" ] || fail "exit status: $(cat "$drive/status")"

# The key file: the description, F2 (slot 1, offsets 50-51) as E0 48.
expected=$(mktemp) || exit 1
printf 'typed in tmux\000' > "$expected"
printf '%34s' '' >> "$expected"
for scan in $(seq 59 140); do
    if [ "$scan" -eq 60 ]; then printf '\340\110' >> "$expected"
    else printf "\\000\\$(printf '%03o' "$scan")" >> "$expected"; fi
done
cmp "$expected" "$drive/TERM.KEY" || { rm -f "$expected"; fail "TERM.KEY differs"; }
rm -f "$expected"

# The terminal is back: the normal screen, a visible cursor, the shell
# answering, the tty settings as before.
[ "$(t display-message -p -t "$session" '#{alternate_on}')" = "0" ] || fail "still on the alternate screen"
[ "$(t display-message -p -t "$session" '#{cursor_flag}')" = "1" ] || fail "cursor hidden"
keys "stty -g > '$drive/stty.after'; echo shell-ok" Enter
wait_for "shell-ok"
sleep 0.2
cmp -s "$drive/stty.before" "$drive/stty.after" || fail "tty settings changed"
echo "all checks passed"
