#!/bin/sh
# Runs a batch file in DOSBox, headless, with DIR mounted as drive C:.
#   dosbox_run.sh DIR BATCH.BAT [SECONDS]
# The batch file lies in DIR; what it writes to files in DIR is the result.
# DOSBOX_SETTINGS, when set, holds configuration lines that change the machine
# of machine.conf for this run (e.g. "[dos]" and "umb=false" on two lines).
# DOSBox ignores SIGTERM when the guest hangs, hence timeout -k.
dir=$1; batch=$2; limit=${3:-30}
conf=$(mktemp --suffix=.conf) || exit 1
trap 'rm -f "$conf"' EXIT
{ cat "$(dirname "$0")/machine.conf"; [ -n "${DOSBOX_SETTINGS:-}" ] && printf '%s\n' "$DOSBOX_SETTINGS"; cat <<CONF
[autoexec]
mount c "$dir"
c:
call $batch
exit
CONF
} > "$conf"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 "$limit" \
    dosbox -conf "$conf" -noconsole -exit >/dev/null 2>&1
status=$?
[ $status -eq 124 ] || [ $status -eq 137 ] && { echo "dosbox timed out after ${limit}s" >&2; exit 2; }
exit 0
