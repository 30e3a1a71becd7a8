#!/bin/sh
# Runs a batch file in DOSBox-X headless, with DIR as drive C:, and writes
# drive C: back into DIR (see dosboxx_run.js for the key names).
#   dosboxx_run.sh DIR BATCH.BAT [CPUTYPE [KEY...]]
# DOSBOXX_SECONDS (default 60) limits the run. Exit status 2: the batch file
# did not end; 3: the emulator aborted on every attempt; 1: the runner failed.
exec node "$(dirname "$0")/dosboxx_run.js" "$@"
