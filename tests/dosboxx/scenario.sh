#!/bin/sh
# The DOSBox scenario helpers (tests/dosbox/scenario.sh) with the runs in
# DOSBox-X instead; drive C: is written back into SCENARIO_DIR:
#   scenario_run [SECONDS]            runs RUN.BAT (processor: SCENARIO_CPU, default 386)
#   scenario_run_typing SECONDS KEY...  the same, typing the KEYs (dosboxx_run.js)
# A run in which the emulator itself aborts fails, reported as its fault.
# A DOSBox scenario script runs in DOSBox-X unchanged when SCENARIO_HELPERS
# names this file.
dosboxx_here=$(cd "$(dirname "$0")/../dosboxx" && pwd)
. "$dosboxx_here/../dosbox/scenario.sh"
# The emulator aborts now and then when a program ends whose output handle
# is a file (dosboxx_run.js): after a redirection "COMMAND > FILE", and also,
# less often, inside a shell whose whole output goes into a file. So the
# batch runs in one shell whose output goes to NUL (DOSBOXX_QUIET), and what
# the batch's lines redirect is taken from the emulator's console text
# (DOSBOXX_CONSOLE), which holds what DOS wrote wherever it went: each line
# "COMMAND > FILE" ("COMMAND >> FILE") becomes the command between two
# marker lines, and after the run the text between them goes into FILE
# (appended for >>); "> NUL" is dropped. The console text leaves out what is
# not ASCII, so "SCRDUMP > FILE" becomes "SCRDUMP FILE", which writes the
# screen's bytes to FILE itself and closes it before it ends. The shell's
# CLS writes its escape sequence to the output, so CLEARSCR.COM (written
# here for the run) clears the screen through the BIOS instead. A
# redirection to CON inside that shell ends the whole one: do not use it.
# Lines that begin with IF or FOR stay as they are. The shell echoes no
# command.
dosboxx_split_batch() {
    LC_ALL=C awk '
        BEGIN { print "@echo off" }
        { sub(/\r$/, "") }
        toupper($0) == "CLS" { print "CLEARSCR"; next }
        toupper($1) == "IF" || toupper($1) == "FOR" { print; next }
        match($0, /[ ]*>>?[ ]*[^ >]+[ ]*$/) {
            command = substr($0, 1, RSTART - 1); target = substr($0, RSTART)
            append = target ~ />>/
            gsub(/[ >]/, "", target)
            if (toupper(target) == "CON" || command == "") { print; next }
            if (toupper(target) == "NUL") { print command; next }
            if (toupper(command) == "SCRDUMP" && !append) { print command " " target; next }
            print "echo ~~" (append ? "ADD " : "OUT ") target "~~"
            print command
            print "echo ~~END~~"
            next
        }
        { print }' | sed 's/$/\r/'
}
dosboxx_split_output() {
    LC_ALL=C awk -v dir="$SCENARIO_DIR" '
        function finish(text) { if (file != "") printf "%s", text >> file }
        { line = $0; sub(/\r$/, "", line) }
        line ~ /^~~(OUT|ADD) .*~~$/ {
            name = substr(line, 7, length(line) - 8); gsub(/\\/, "/", name)
            file = dir "/" name
            if (line ~ /^~~OUT/) printf "" > file
            next
        }
        {
            at = index($0, "~~END~~")
            if (at) { finish(substr($0, 1, at - 1)); if (file != "") close(file); file = ""; next }
            finish($0 "\n")
        }' "$1"
}
scenario_run_typing() {
    seconds=$1; shift
    dosboxx_batch=$(mktemp) || exit 1     # not on drive C:, where DIR would list it
    cp "$SCENARIO_DIR/RUN.BAT" "$dosboxx_batch"
    dosboxx_split_batch < "$dosboxx_batch" > "$SCENARIO_DIR/RUN.BAT"
    # mov ax, 0003h; int 10h; int 20h
    ! grep -q '^CLEARSCR' "$SCENARIO_DIR/RUN.BAT" || printf '\270\003\000\315\020\315\040' > "$SCENARIO_DIR/CLEARSCR.COM"
    dosboxx_console=$(mktemp) || exit 1
    DOSBOXX_QUIET=1 DOSBOXX_CONSOLE=$dosboxx_console DOSBOXX_SECONDS=$seconds node "$dosboxx_here/dosboxx_run.js" "$SCENARIO_DIR" RUN.BAT "${SCENARIO_CPU:-386}" "$@"
    status=$?
    cp "$dosboxx_batch" "$SCENARIO_DIR/RUN.BAT" && rm -f "$dosboxx_batch"
    rm -f "$SCENARIO_DIR/CLEARSCR.COM"
    dosboxx_split_output "$dosboxx_console"; rm -f "$dosboxx_console"
    case $status in
        0) ;;
        3) echo "FAIL: DOSBox-X itself aborted (the emulator's fault, its trace above), not retried"; exit 1 ;;
        *) echo "FAIL: DOSBox-X run"; exit 1 ;;
    esac
}
scenario_run() { scenario_run_typing "${1:-60}"; }
