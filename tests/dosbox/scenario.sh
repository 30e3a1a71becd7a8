#!/bin/sh
# Helpers for DOSBox scenario tests, sourced by the test scripts:
#   scenario_begin FILE...     fresh C: folder holding the given files
#   scenario_batch LINE...     appends DOS command lines (CRLF) to RUN.BAT
#   scenario_run [SECONDS]     runs RUN.BAT in DOSBox
#   expect_file NAME TEXT      the guest file NAME holds exactly TEXT (CRs dropped)
#   expect_text WHAT ACTUAL EXPECTED   the two texts are equal
#   screen_line NAME N         line N of the screen dump NAME (trailing blanks dropped)
#   psp_of NAME                the PSP in the output NAME of SHOWARGS /psp
#   plain_read CODE            what a plain read (00h) returns for a stored F11 or
#                              F12 code: none here (the BIOS drops them)
#   scenario_end               prints the verdict and exits
here=$(dirname "$0")
failures=0
scenario_begin() {
    SCENARIO_DIR=$(mktemp -d) || exit 1
    trap 'rm -rf "$SCENARIO_DIR"' EXIT
    for f in "$@"; do cp "$f" "$SCENARIO_DIR/" || exit 1; done
    : > "$SCENARIO_DIR/RUN.BAT"
}
scenario_batch() {
    for line in "$@"; do printf '%s\r\n' "$line" >> "$SCENARIO_DIR/RUN.BAT"; done
}
scenario_run() {
    sh "$here/../dosbox/dosbox_run.sh" "$SCENARIO_DIR" RUN.BAT "${1:-60}" || { echo "FAIL: DOSBox run"; exit 1; }
}
expect_file() {
    actual=$(tr -d '\r' < "$SCENARIO_DIR/$1" 2>/dev/null)
    if [ "$actual" = "$2" ]; then
        echo "ok: $1"
    else
        echo "FAIL: $1"; echo "--- expected"; printf '%s\n' "$2"; echo "--- actual"; printf '%s\n' "$actual"
        failures=$((failures + 1))
    fi
}
screen_line() { tr -d '\r' < "$SCENARIO_DIR/$1" | sed -n "${2}p" | sed 's/ *$//'; }
expect_text() {
    if [ "$2" = "$3" ]; then echo "ok: $1"; else
        echo "FAIL: $1"; echo "--- expected"; printf '%s\n' "$3"; echo "--- actual"; printf '%s\n' "$2"
        failures=$((failures + 1)); fi
}
plain_read() { echo none; }
psp_of() { tr -d '\r' < "$SCENARIO_DIR/$1" | sed -n 's/^psp=//p'; }
# Batch lines that record the exit code of the previous command in FILE
# (no blank before ">": FreeCOM writes it into the file).
errorlevel_lines() {
    label=$1; file=$2
    scenario_batch "IF ERRORLEVEL 2 GOTO ${label}2" "IF ERRORLEVEL 1 GOTO ${label}1" \
        "echo 0>$file" "GOTO ${label}end" ":${label}1" "echo 1>$file" "GOTO ${label}end" \
        ":${label}2" "echo 2+>$file" ":${label}end"
}
scenario_end() {
    [ $failures -eq 0 ] && { echo "all checks passed"; exit 0; }
    echo "$failures check(s) failed"; exit 1
}
