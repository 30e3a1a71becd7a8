#!/bin/sh
# pcsim exec, as a script uses it: the program's output on standard output and
# its exit code as pcsim's own.
#   exec_test.sh PCSIM KEYCODES.EXE SHOWARGS.EXE
pcsim=$1; keycodes=$2; showargs=$3
fail=0
raw=$("$pcsim" exec --keys 8C00,011B "$keycodes" /E)
status=$?
out=$(printf '%s' "$raw" | tr -d '\r')
expected="Press keys; Esc ends.
8C00
011B"
[ "$out" = "$expected" ] || { echo "FAIL: KEYCODES output:"; echo "$out"; fail=1; }
[ $status -eq 0 ] || { echo "FAIL: KEYCODES exit code $status"; fail=1; }
"$pcsim" exec "$showargs" 7 > /dev/null
status=$?
[ $status -eq 7 ] || { echo "FAIL: SHOWARGS 7 gave exit code $status"; fail=1; }
[ $fail -eq 0 ] && echo "exec: output and exit codes as the programs gave them"
exit $fail
