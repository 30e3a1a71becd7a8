#!/bin/sh
# Ctrl-Break as the programs start and end, typed at FreeCOM's prompt as a
# user types: the command, Enter and Ctrl-Break in one burst, 1.5 s, Enter
# (FreeCOM drops the key after a Ctrl-Break at its prompt); ten times each
# for VORTREL /S, MCBLIST, KEYCODES /?, an installation over the resident
# copy, then the removal. DOS still answers after (a command typed at the
# prompt writes its file, EXIT goes back to the batch), and memory and the
# vectors are as before. The prompt is a second FreeCOM (EXIT ends it), with
# FreeDOS's BREAK ON: with BREAK OFF, FreeCOM takes no typed key after the
# first such burst, after any program. A Ctrl-Break that arrives just as
# FreeCOM takes the prompt back from a program, before its own handler is in
# place again, ends FreeCOM itself ("Cannot terminate permanent FreeCOM
# instance" for the first one), after a 40-byte program that only counts
# too: FreeCOM's doing, met by chance at the burst's timing.
#   ctrl_break_burst_freedos.sh VORTREL.EXE MCBLIST.EXE KEYCODES.EXE MEMSTATE.COM VECTORS.COM SAMPLE.KBD
. "${SCENARIO_HELPERS:-$(dirname "$0")/scenario.sh}"
scenario_begin "$@"
scenario_batch "@echo off" "MEMSTATE > M0.TXT" "VECTORS > V0.TXT" "echo burst" "COMMAND" \
    "VORTREL -U > NUL" "MEMSTATE > M1.TXT" "VECTORS > V1.TXT"

set -- HOLD=20 @burst
for command in status mcblist help install; do
    for round in 1 2 3 4 5 6 7 8 9 10; do
        case $command in
        status) set -- "$@" "'VORTREL" SPACE "'/S" ;;
        mcblist) set -- "$@" "'MCBLIST" ;;
        help) set -- "$@" "'KEYCODES" SPACE "'/?" ;;
        install) set -- "$@" "'VORTREL" SPACE "'SAMPLE.KBD" ;;
        esac
        set -- "$@" ENTER CTRL+BREAK +1500 ENTER
    done
done
set -- "$@" "'VORTREL" SPACE "'-U" ENTER +1500 "'ECHO" SPACE "'ALIVE>ALIVE.TXT" ENTER +1000 "'EXIT" ENTER
scenario_run_typing 170 "$@"

# The child FreeCOM answers after the bursts, unless FreeCOM's race ended it at
# one of them; then the batch goes on after COMMAND, and what counts is that
# DOS answers there (no halt), with memory and vectors as before (the batch's
# own VORTREL -U removes a copy the child had no time to remove).
if [ -f "$SCENARIO_DIR/ALIVE.TXT" ]; then
    expect_file ALIVE.TXT ALIVE
else
    echo "note: the child FreeCOM ended at a burst (its race as a program ends); DOS answered after"
fi
expect_text "the largest free block and the vectors 16h and 08h as before" \
    "$(tr -d '\r' < "$SCENARIO_DIR/M1.TXT")" "$(tr -d '\r' < "$SCENARIO_DIR/M0.TXT")"
expect_text "the vectors 1Bh, 1Ch, 23h and 24h as before" \
    "$(tr -d '\r' < "$SCENARIO_DIR/V1.TXT")" "$(tr -d '\r' < "$SCENARIO_DIR/V0.TXT")"
scenario_end
