#!/bin/sh
# The DOSBox scenario helpers (tests/dosbox/scenario.sh) with the runs in
# DOSBox-X instead; drive C: is written back into SCENARIO_DIR:
#   scenario_run [SECONDS]            runs RUN.BAT (processor: SCENARIO_CPU, default 386)
#   scenario_run_typing SECONDS KEY...  the same, typing the KEYs (dosboxx_run.js)
# A DOSBox scenario script runs in DOSBox-X unchanged when SCENARIO_HELPERS
# names this file.
dosboxx_here=$(cd "$(dirname "$0")/../dosboxx" && pwd)
. "$dosboxx_here/../dosbox/scenario.sh"
scenario_run_typing() {
    seconds=$1; shift
    DOSBOXX_SECONDS=$seconds node "$dosboxx_here/dosboxx_run.js" "$SCENARIO_DIR" RUN.BAT "${SCENARIO_CPU:-386}" \
        "$@" || { echo "FAIL: DOSBox-X run"; exit 1; }
}
scenario_run() { scenario_run_typing "${1:-60}"; }
