#!/bin/sh
# Writes the package: VORTREL.ZIP in the FreeDOS layout (README.TXT at the
# root, APPINFO\VORTREL.LSM, BIN\ the programs, DOC\VORTREL\ the texts, the
# licence and the sample key files, SOURCE\VORTREL\SOURCES.ZIP the sources)
# and VORTREL.IMG, a 1.44 MB FAT12 floppy image with the same files.
#   make_package.sh DIST_FILES_DIR LSM SOURCE_DIR OUT_DIR DATE
# The files get DATE (YYYY-MM-DD) as their time and the floppy a fixed serial
# number, so that the same build gives the same bytes.
set -e
files=$1; lsm=$2; src=$3; out=$4; date=$5
for tool in zip mformat mmd mcopy; do
    command -v $tool > /dev/null || { echo "make_package.sh: $tool is missing (tools/setup.sh installs it)" >&2; exit 1; }
done
stage=$(mktemp -d) || exit 1
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage/APPINFO" "$stage/BIN" "$stage/DOC/VORTREL" "$stage/SOURCE/VORTREL"
cp "$lsm" "$stage/APPINFO/VORTREL.LSM"
cp "$files"/*.EXE "$stage/BIN/"
cp "$files/README.TXT" "$stage/"
for f in "$files"/*.TXT "$files"/*.KBD; do
    [ "$(basename "$f")" = README.TXT ] || cp "$f" "$stage/DOC/VORTREL/"
done

# The sources. In a git checkout: the tree of the checked-out commit, as git
# archive writes it (its entries carry the commit's time, so one commit always
# gives the same bytes); uncommitted changes are not in it, and a warning
# says so. A source tree that is no checkout (unpacked from SOURCES.ZIP, say)
# goes in as it stands, without build trees (folders holding CMakeCache.txt),
# dist/, node_modules and object files.
sources="$stage/SOURCE/VORTREL/SOURCES.ZIP"
top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null) || top=
if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$(cd "$src" && pwd -P)" ]; then
    git -C "$src" archive --format=zip -o "$sources" HEAD
    if [ -n "$(git -C "$src" status --porcelain)" ]; then
        echo "make_package.sh: warning: $src has uncommitted changes;" \
             "SOURCES.ZIP holds commit $(git -C "$src" rev-parse --short HEAD) without them" >&2
    fi
else
    if [ -e "$src/.git" ]; then
        echo "make_package.sh: warning: git is missing or does not read $src/.git;" \
             "SOURCES.ZIP holds the tree as it stands" >&2
    fi
    tree="$stage/tree"
    mkdir "$tree"
    files_of() { (cd "$src" && find . \( -name .git -o -path ./node_modules -o -path ./dist \) -prune -o "$@" -print |
                 sed 's|^\./||' | LC_ALL=C sort); }
    files_of -name CMakeCache.txt | sed 's|CMakeCache.txt$||' > "$stage/builds.list"
    files_of -type f ! -name '*.o' ! -name '*.pyc' |
        awk -v builds="$stage/builds.list" '
            BEGIN { while ((getline line < builds) > 0) if (line != "") build[n++] = line }
            { for (i = 0; i < n; i++) if (index($0, build[i]) == 1) next; print }' > "$stage/tree.list"
    tar -C "$src" -cf - -T "$stage/tree.list" | tar -C "$tree" -xf -
    find "$tree" -exec touch -d "$date 12:00:00" {} +
    (cd "$tree" && TZ=UTC zip -X -q -@ "$sources" < "$stage/tree.list")
    rm -rf "$tree" "$stage/tree.list" "$stage/builds.list"
fi
find "$stage" -exec touch -d "$date 12:00:00" {} +

mkdir -p "$out"
rm -f "$out/VORTREL.ZIP" "$out/VORTREL.IMG"
(cd "$stage" && find README.TXT APPINFO BIN DOC SOURCE | LC_ALL=C sort | TZ=UTC zip -X -q -@ "$out/VORTREL.ZIP")

export MTOOLS_SKIP_CHECK=1
SOURCE_DATE_EPOCH=$(date -u -d "$date 12:00:00" +%s); export SOURCE_DATE_EPOCH
mformat -C -i "$out/VORTREL.IMG" -f 1440 -v VORTREL -N 56525452 ::
for dir in APPINFO BIN DOC DOC/VORTREL SOURCE SOURCE/VORTREL; do mmd -i "$out/VORTREL.IMG" "::/$dir"; done
(cd "$stage" && find README.TXT APPINFO BIN DOC SOURCE -type f | LC_ALL=C sort | while read -r f; do
    mcopy -m -i "$out/VORTREL.IMG" "$f" "::/$f"
done)
echo "package: $out/VORTREL.ZIP $out/VORTREL.IMG"
