#!/bin/sh
# The read-me's quick start, for the package tests (sourced after the
# scenario helpers):
#   quick_start_batch README.TXT   appends its commands as they stand in the
#                                  read-me, each one's output and exit code
#                                  into QSn.TXT and RC_QSn.TXT on the current drive
#   quick_start_check              what they must show: the check, the install,
#                                  the keys as a program receives them, the
#                                  status and the unload
quick_start_batch() {
    quick_start=$(tr -d '\r' < "$1" | sed -n '/^Quick start from the floppy/,/^$/p' |
        sed -n 's/^  \(A:\\[^ ]*\( [^ ][^ ]*\)*\).*$/\1/p')
    printf '%s\n' "$quick_start" > "$SCENARIO_DIR/.quick_start"
    n=0
    while read -r command; do
        n=$((n + 1))
        scenario_batch "$command > QS$n.TXT"
        errorlevel_lines qs$n RC_QS$n.TXT
    done < "$SCENARIO_DIR/.quick_start"
}
quick_start_check() {
    expect_text "the read-me's quick start" "$quick_start" 'A:\BIN\VORTREL /C A:\DOC\VORTREL\SAMPLE.KBD
A:\BIN\VORTREL A:\DOC\VORTREL\SAMPLE.KBD
A:\BIN\KEYCODES /E 3B00 5400 8C00
A:\BIN\VORTREL /S
A:\BIN\VORTREL -u'
    expect_file QS1.TXT "212 bytes, the size of a key file.
F1 -> F2
Shift F1 -> White Home
Alt F12 -> F11
The install takes this file as it is."
    expect_file RC_QS1.TXT "0"
    expect_file RC_QS2.TXT "0"
    expect_file QS3.TXT "3B00>3C00
5400>4700
8C00>8500"
    tr -d '\r' < "$SCENARIO_DIR/QS4.TXT" | grep -qx "Alt F12 -> F11" && echo "ok: quick start /S" \
        || { echo "FAIL: quick start /S"; failures=$((failures + 1)); }
    expect_file RC_QS4.TXT "0"
    expect_file RC_QS5.TXT "1"
}
