#!/bin/sh
# The package as a user gets it: the ZIP unpacked (FreeDOS layout, 8.3 names,
# texts in CR LF within 78 columns, the LSM's fields, the licence, the
# sources), and the floppy image holding the same files, its programs run
# from drive A: in DOSBox, the read-me's quick start among them.
#   package_test.sh MAKE_PACKAGE.SH DIST_FILES_DIR VORTREL.LSM SOURCE_DIR DATE
make_package=$1; files=$2; lsm=$3; src=$4; date=$5
. "$(dirname "$0")/../dosbox/scenario.sh"
. "$(dirname "$0")/quick_start.sh"
scenario_begin
out="$SCENARIO_DIR/out"
sh "$make_package" "$files" "$lsm" "$src" "$out" "$date" > /dev/null 2>&1 || { echo "FAIL: make_package.sh"; exit 1; }

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# --- The ZIP ----------------------------------------------------------------
unpacked="$SCENARIO_DIR/unpacked"
unzip -q "$out/VORTREL.ZIP" -d "$unpacked" || fail "unzip"
listed=$(cd "$unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
expected="APPINFO/VORTREL.LSM
BIN/KEYCODES.EXE
BIN/MORVANE.EXE
BIN/VORTREL.EXE
DOC/VORTREL/ALTSHIFT.KBD
DOC/VORTREL/CTRLF10.KBD
DOC/VORTREL/CTRLF11.KBD
DOC/VORTREL/KEYCODES.TXT
DOC/VORTREL/LICENSE.TXT
DOC/VORTREL/MORVANE.TXT
DOC/VORTREL/SAMPLE.KBD
DOC/VORTREL/VORTREL.TXT
README.TXT
SOURCE/VORTREL/SOURCES.ZIP"
expect_text "the ZIP's files" "$listed" "$expected"
for part in $(printf '%s\n' "$listed" | tr '/' '\n' | sort -u); do
    printf '%s\n' "$part" | grep -Eqx '[A-Z0-9_$~-]{1,8}(\.[A-Z0-9_$~-]{1,3})?' || fail "not an 8.3 name: $part"
done

for text in README.TXT APPINFO/VORTREL.LSM DOC/VORTREL/VORTREL.TXT DOC/VORTREL/MORVANE.TXT DOC/VORTREL/KEYCODES.TXT \
            DOC/VORTREL/LICENSE.TXT; do
    f="$unpacked/$text"
    LC_ALL=C awk -v name="$text" '
        !/\r$/ { print "FAIL: " name " line " NR " does not end in CR LF"; bad = 1 }
        { sub(/\r$/, "") }
        length > 78 { print "FAIL: " name " line " NR " has " length " columns"; bad = 1 }
        /[^ -~]/ { print "FAIL: " name " line " NR " holds a byte outside printable ASCII"; bad = 1 }
        END { exit bad }' "$f" && echo "ok: $text: CR LF, 78 columns, ASCII" || failures=$((failures + 1))
    [ "$(tail -c 2 "$f" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$text does not end with CR LF"
done
for kbd in "$unpacked"/DOC/VORTREL/*.KBD; do
    [ "$(wc -c < "$kbd")" -eq 212 ] || fail "$(basename "$kbd") is not 212 bytes"
done

field() { tr -d '\r' < "$unpacked/APPINFO/VORTREL.LSM" | sed -n "s/^$1: *//p"; }
[ "$(tr -d '\r' < "$unpacked/APPINFO/VORTREL.LSM" | head -n 1)" = "Begin3" ] || fail "LSM: no Begin3"
[ "$(tr -d '\r' < "$unpacked/APPINFO/VORTREL.LSM" | tail -n 1)" = "End" ] || fail "LSM: no End"
for name in Title Version Entered-date Description Summary Keywords Author Maintained-by Platforms \
            Copying-policy Hardware; do
    [ -n "$(field "$name")" ] || fail "LSM: no $name"
done
# No site, as there is none to name.
tr -d '\r' < "$unpacked/APPINFO/VORTREL.LSM" | grep -qi '^[a-z-]*site:' && fail "LSM: a site field"
[ "$(field Copying-policy)" = "MIT" ] || fail "LSM Copying-policy: $(field Copying-policy)"
[ "$(field Title)" = "VORTREL" ] || fail "LSM Title: $(field Title)"
[ "$(field Platforms)" = "DOS" ] || fail "LSM Platforms: $(field Platforms)"
[ "$(field Entered-date)" = "$date" ] || fail "LSM Entered-date: $(field Entered-date)"
field Hardware | grep -q "80386 or later" || fail "LSM Hardware: $(field Hardware)"
echo "ok: LSM fields"

# The licence: the repository's LICENSE, MIT, in CR LF.
expect_text "LICENSE.TXT" "$(tr -d '\r' < "$unpacked/DOC/VORTREL/LICENSE.TXT")" "$(cat "$src/LICENSE")"
grep -q '^Copyright (c) [0-9]* the Vortrel authors' "$src/LICENSE" && grep -q '^MIT License' "$src/LICENSE" \
    || fail "LICENSE is not the MIT licence of the Vortrel authors"

# The sources unpack and can be built: the read-me and the CMake root. From a
# git checkout they are the commit's files, exactly.
sources="$SCENARIO_DIR/sources"
unzip -q "$unpacked/SOURCE/VORTREL/SOURCES.ZIP" -d "$sources" || fail "unzip SOURCES.ZIP"
[ -f "$sources/README.md" ] || fail "SOURCES.ZIP holds no README.md"
grep -q '^project(' "$sources/CMakeLists.txt" 2>/dev/null || fail "SOURCES.ZIP holds no CMake root"
source_list() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ]; then
    expect_text "SOURCES.ZIP holds the commit's files" "$(source_list "$sources")" \
        "$(git -C "$src" ls-tree -r --name-only HEAD | LC_ALL=C sort)"
fi
# The same sources give the same bytes; a tree that is no checkout (these
# sources, unpacked, with a build tree in them) gives its own files but those
# of the build tree.
sh "$make_package" "$files" "$lsm" "$src" "$SCENARIO_DIR/again" "$date" > /dev/null 2>&1 || fail "make_package.sh again"
cmp -s "$out/VORTREL.ZIP" "$SCENARIO_DIR/again/VORTREL.ZIP" && cmp -s "$out/VORTREL.IMG" "$SCENARIO_DIR/again/VORTREL.IMG" \
    && echo "ok: two packages of one commit are the same bytes" || fail "two packages of one commit differ"
mkdir -p "$sources/out/obj" && : > "$sources/out/CMakeCache.txt" && : > "$sources/out/obj/made.cpp"
sh "$make_package" "$files" "$lsm" "$sources" "$SCENARIO_DIR/plain" "$date" > /dev/null 2>&1 || fail "make_package.sh from a plain tree"
rm -rf "$sources/out"
unzip -p "$SCENARIO_DIR/plain/VORTREL.ZIP" SOURCE/VORTREL/SOURCES.ZIP > "$SCENARIO_DIR/plain.zip"
unzip -q "$SCENARIO_DIR/plain.zip" -d "$SCENARIO_DIR/plain/sources" || fail "unzip SOURCES.ZIP of a plain tree"
diff -r "$sources" "$SCENARIO_DIR/plain/sources" > /dev/null && echo "ok: SOURCES.ZIP from a tree that is no checkout" \
    || fail "SOURCES.ZIP from a tree that is no checkout differs from the tree"

# --- The floppy image ---------------------------------------------------------
img="$out/VORTREL.IMG"
[ "$(wc -c < "$img")" -eq 1474560 ] || fail "the image is not 1.44 MB"
[ "$(dd if="$img" bs=1 skip=54 count=8 2>/dev/null)" = "FAT12   " ] || fail "the image is not FAT12"
on_floppy=$(MTOOLS_SKIP_CHECK=1 mdir -i "$img" -/ -b :: | sed 's|^::/||' | while read -r f; do
    case "$f" in */) ;; *) printf '%s\n' "$f" ;; esac; done | LC_ALL=C sort)
expect_text "the image's files" "$on_floppy" "$expected"

cp "$img" "$SCENARIO_DIR/VORTREL.IMG"
scenario_batch "imgmount a C:\\VORTREL.IMG -t floppy" \
               "A:\\BIN\\VORTREL /? > C:\\HELP.TXT" \
               "A:\\BIN\\VORTREL /C A:\\DOC\\VORTREL\\CTRLF11.KBD > C:\\CHECK.TXT"
errorlevel_lines check RC_CHECK.TXT
scenario_batch "A:\\BIN\\VORTREL A:\\DOC\\VORTREL\\CTRLF11.KBD"
errorlevel_lines inst RC_INST.TXT
scenario_batch "A:\\BIN\\KEYCODES /E 8700 8800 3B00 > C:\\KEYS.TXT" \
               "A:\\BIN\\VORTREL /S > C:\\STATUS.TXT" \
               "A:\\BIN\\VORTREL -u" \
               "A:\\BIN\\MORVANE /? > C:\\MHELP.TXT" \
               "A:\\BIN\\KEYCODES /? > C:\\KHELP.TXT"
quick_start_batch "$unpacked/README.TXT"
scenario_run 60
head_of() { tr -d '\r' < "$SCENARIO_DIR/$1" | head -n 1; }
expect_text "VORTREL /? from A:" "$(head_of HELP.TXT)" \
    "VORTREL replaces the function keys (F1 to F12, alone or with Shift, Ctrl or"
expect_file CHECK.TXT "212 bytes, the size of a key file.
Shift F11 -> Ctrl F11
Shift F12 -> Ctrl F12
The install takes this file as it is."
expect_file RC_CHECK.TXT "0"
expect_file RC_INST.TXT "0"
expect_file KEYS.TXT "8700>8900
8800>8A00
3B00>3B00"
tr -d '\r' < "$SCENARIO_DIR/STATUS.TXT" | grep -qx "Shift F11 -> Ctrl F11" && echo "ok: VORTREL /S from A:" \
    || fail "VORTREL /S from A:"
expect_text "MORVANE /? from A:" "$(head_of MHELP.TXT)" \
    "MORVANE edits key files for VORTREL: a description and, for each of the 48"
expect_text "KEYCODES /? from A:" "$(head_of KHELP.TXT)" \
    "KEYCODES shows the key codes a program receives through the BIOS keyboard"

quick_start_check
# Each program's /? ends with the licence.
for help in HELP.TXT MHELP.TXT KHELP.TXT; do
    tr -d '\r' < "$SCENARIO_DIR/$help" | tail -n 1 | grep -q "MIT licence" && echo "ok: $help names the licence" \
        || fail "$help: last line $(tr -d '\r' < "$SCENARIO_DIR/$help" | tail -n 1)"
done
scenario_end
