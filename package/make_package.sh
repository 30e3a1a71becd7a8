#!/bin/sh
# Writes the package: VORTREL.ZIP in the FreeDOS layout (APPINFO\VORTREL.LSM,
# BIN\ the programs, DOC\VORTREL\ the texts and sample key files; no sources)
# and VORTREL.IMG, a 1.44 MB FAT12 floppy image with the same files.
#   make_package.sh DIST_FILES_DIR LSM OUT_DIR DATE
# The files get DATE (YYYY-MM-DD) as their time and the floppy a fixed serial
# number, so that the same build gives the same bytes.
set -e
files=$1; lsm=$2; out=$3; date=$4
for tool in zip mformat mmd mcopy; do
    command -v $tool > /dev/null || { echo "make_package.sh: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
stage=$(mktemp -d) || exit 1
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/APPINFO" "$stage/BIN" "$stage/DOC/VORTREL"
cp "$lsm" "$stage/APPINFO/VORTREL.LSM"
cp "$files"/*.EXE "$stage/BIN/"
cp "$files"/*.TXT "$files"/*.KBD "$stage/DOC/VORTREL/"
find "$stage" -exec touch -d "$date 12:00:00" {} +

mkdir -p "$out"
rm -f "$out/VORTREL.ZIP" "$out/VORTREL.IMG"
(cd "$stage" && find APPINFO BIN DOC | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$out/VORTREL.ZIP")

export MTOOLS_SKIP_CHECK=1
SOURCE_DATE_EPOCH=$(date -u -d "$date 12:00:00" +%s); export SOURCE_DATE_EPOCH
mformat -C -i "$out/VORTREL.IMG" -f 1440 -v VORTREL -N 56525452 ::
for dir in APPINFO BIN DOC DOC/VORTREL; do mmd -i "$out/VORTREL.IMG" "::/$dir"; done
(cd "$stage" && find APPINFO BIN DOC -type f | LC_ALL=C sort | while read -r f; do
    mcopy -m -i "$out/VORTREL.IMG" "$f" "::/$f"
done)
echo "package: $out/VORTREL.ZIP $out/VORTREL.IMG"
