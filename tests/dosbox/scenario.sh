#!/bin/sh
# Helpers for DOSBox scenario tests, sourced by the test scripts:
#   scenario_begin FILE...     fresh C: folder holding the given files
#   scenario_batch LINE...     appends DOS command lines (CRLF) to RUN.BAT
#   scenario_run [SECONDS]     runs RUN.BAT in DOSBox
#   expect_file NAME TEXT      the guest file NAME holds exactly TEXT (CRs dropped)
#   expect_text WHAT ACTUAL EXPECTED   the two texts are equal
#   screen_line NAME N         line N of the screen dump NAME (trailing blanks dropped)
#   psp_of NAME                the PSP in the output NAME of SHOWARGS /psp
#   chain_of NAME              what of the MCBLIST listing NAME every DOS keeps
#                              (see below)
#   expect_chain WHAT NAME EXPECTED_NAME   the two listings agree in that
#   dir_names NAME             the names in NAME, the output of "DIR$dir_bare" (the
#                              batch line that lists the current folder's names),
#                              one a line in capitals
#   memory_of SEGMENT          "upper memory" or "conventional memory": where the
#                              segment (hex) lies, as VORTREL /S words it
#   plain_read CODE            what a plain read (00h) returns for a stored F11 or
#                              F12 code: none here (the BIOS drops them)
#   make_key_file OUT DESCRIPTION [LINE...]
#                              the key file OUT, made by `kbdfile make` ($kbdfile,
#                              set by the script) from the description and one
#                              text line per LINE: "F1 = F2", "Shift F1 = Gray Home"
#   put_key_code FILE SCAN CODE [SCAN CODE...]
#                              the key file FILE with CODE (four hex digits) in the
#                              slot of the key whose scan code is SCAN (hex): 3B 2C1A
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
# What of a memory chain (an MCBLIST listing) matters and stays the same on
# every DOS: each block in use, in chain order, as owner, size and name (not
# its segment), then the free memory, in all and the largest block, in bytes.
# Not how free memory is split into blocks: DOS may join two free neighbours
# at any allocation (FreeDOS under a memory manager does so in upper memory),
# and the joined block then holds the header between them as well, so the
# free total counts each free block's header too.
chain_of() {
    tr -d '\r' < "$SCENARIO_DIR/$1" | awk '
        function hex(s,   i, v) { v = 0; s = toupper(s)
            for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789ABCDEF", substr(s, i, 1)) - 1
            return v }
        NF < 3 { next }
        $2 == "0000" { size = hex($3); total += size + 1; if (size > largest) largest = size; next }
        { $1 = ""; print "in use:" $0 }
        END { printf "free: %d bytes in all, largest block %d bytes\n", total * 16, largest * 16 }'
}
dir_bare=" /B"
dir_names() {
    tr -d '\r' < "$SCENARIO_DIR/$1" | tr 'a-z' 'A-Z' | if [ -n "$dir_bare" ]; then tr -s ' ' '\n'; else
        # A full listing: "NAME EXT SIZE DATE TIME" or "NAME <DIR> DATE TIME";
        # its other lines begin with a blank.
        awk '/^[^ ]/ { print ($3 ~ /^[0-9]+$/) ? $1 "." $2 : $1 }'; fi | grep -v '^$'
}
memory_of() { [ "$(printf '%d' "0x$1")" -ge $((0xA000)) ] && echo "upper memory" || echo "conventional memory"; }
expect_chain() { expect_text "$1" "$(chain_of "$2")" "$(chain_of "$3")"; }
# Batch lines that record the exit code of the previous command in FILE
# (no blank before ">": FreeCOM writes it into the file).
errorlevel_lines() {
    label=$1; file=$2
    scenario_batch "IF ERRORLEVEL 2 GOTO ${label}2" "IF ERRORLEVEL 1 GOTO ${label}1" \
        "echo 0>$file" "GOTO ${label}end" ":${label}1" "echo 1>$file" "GOTO ${label}end" \
        ":${label}2" "echo 2+>$file" ":${label}end"
}
make_key_file() {
    key_file=$1
    { printf 'description = %s\n' "$2"; shift 2; [ $# -eq 0 ] || printf '%s\n' "$@"; } |
        "${kbdfile:?make_key_file: the script sets kbdfile}" make "$key_file"
}
# kbdfile make refuses a code no key of the substitute list has, as kbdfile
# check flags it, while VORTREL delivers whatever code a key file holds; the
# scenarios that test that (F1 giving Ctrl-Z, letters typed at the prompt)
# write such a code into a file make has written. The file: 48 bytes of
# description, then one word per scan code from 3Bh to 8Ch, low byte first.
put_key_code() {
    key_file=$1; shift
    [ -f "$key_file" ] && [ "$(wc -c < "$key_file")" -eq 212 ] || { echo "put_key_code: $key_file is no 212-byte key file" >&2; return 2; }
    while [ $# -ge 2 ]; do
        case $1:$2 in
        [0-9A-Fa-f][0-9A-Fa-f]:[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]) ;;
        *) echo "put_key_code: $1 $2: not a scan code and a 4-digit code" >&2; return 2 ;;
        esac
        slot=$((0x$1 - 0x3B))
        [ $slot -ge 0 ] && [ $slot -lt 82 ] || { echo "put_key_code: $1: no slot in a key file" >&2; return 2; }
        printf "\\$(printf %03o $((0x$2 & 255)))\\$(printf %03o $((0x$2 >> 8)))" |
            dd of="$key_file" bs=1 seek=$((48 + 2 * slot)) conv=notrunc 2>/dev/null || return 2
        shift 2
    done
    [ $# -eq 0 ] || { echo "put_key_code: $1 has no code" >&2; return 2; }
}
scenario_end() {
    [ $failures -eq 0 ] && { echo "all checks passed"; exit 0; }
    echo "$failures check(s) failed"; exit 1
}
