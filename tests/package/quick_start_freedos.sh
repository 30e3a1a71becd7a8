#!/bin/sh
# The read-me's quick start in FreeDOS on SeaBIOS: the package's files on the
# boot floppy A:, its A:\ commands as the read-me gives them.
#   quick_start_freedos.sh MAKE_PACKAGE.SH DIST_FILES_DIR VORTREL.LSM SOURCE_DIR DATE
make_package=$1; files=$2; lsm=$3; src=$4; date=$5
. "${SCENARIO_HELPERS:-$(dirname "$0")/../freedos/scenario.sh}"
. "$(dirname "$0")/quick_start.sh"
scenario_begin
# Names beginning with a dot stay off the floppy; the sources are left out.
package="$SCENARIO_DIR/.package"
sh "$make_package" "$files" "$lsm" "$src" "$package" "$date" > /dev/null 2>&1 || { echo "FAIL: make_package.sh"; exit 1; }
unzip -q "$package/VORTREL.ZIP" -x 'SOURCE/*' -d "$SCENARIO_DIR" || { echo "FAIL: unzip"; exit 1; }
scenario_batch "@echo off"
quick_start_batch "$SCENARIO_DIR/README.TXT"
scenario_run 60
quick_start_check
scenario_end
