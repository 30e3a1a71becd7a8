#!/bin/sh
# Every pcsim command (and pcsim_bench) with bad options: exit status 2 and
# one message naming the fault (or the usage), never an uncaught exception,
# a crash or a run that does not end; no terminal is opened for it. --help
# gives the usage on standard output, and a bad profile the list of profiles.
#   bad_options_test.sh PCSIM PCSIM_BENCH KEYCODES.EXE
pcsim=$1; bench=$2; keycodes=$3
fail=0
err=$(mktemp) || exit 1
none=$err.none   # a directory that is not there
trap 'rm -f "$err" "$err.help"; rm -rf "$none"' EXIT

# check EXPECTED-FIRST-LINE COMMAND...: status 2, stderr's first line as given.
check() {
    expected=$1; shift
    timeout 10 "$@" > /dev/null 2> "$err" < /dev/null
    status=$?
    first=$(head -1 "$err")
    if [ $status -ne 2 ] || [ "$first" != "$expected" ] || grep -q "terminate called" "$err"; then
        echo "FAIL: $* -> status $status, stderr:"; cat "$err"; echo "--- expected: $expected"; fail=1
    fi
}

usage="usage: pcsim run [--drive DIR] [--profile NAME] [--silent] PROGRAM [ARGS...]"
# --help and -h: the usage on standard output with status 0, nothing on stderr.
for help in --help -h; do
    timeout 10 "$pcsim" $help > "$err.help" 2> "$err" < /dev/null
    status=$?
    if [ $status -ne 0 ] || [ "$(head -1 "$err.help")" != "$usage" ] || [ -s "$err" ] ||
       ! grep -q '^profiles: [a-z0-9]' "$err.help"; then
        echo "FAIL: pcsim $help -> status $status, stdout:"; cat "$err.help"; echo "stderr:"; cat "$err"; fail=1
    fi
done
check "pcsim: --keys: 'zz' is not a key code (four hex digits)" "$pcsim" exec --keys 1C0D,zz "$keycodes"
check "pcsim: --keys: '1C0' is not a key code (four hex digits)" "$pcsim" exec --keys 1C0 "$keycodes"
check "pcsim: --keys: '' is not a key code (four hex digits)" "$pcsim" exec --keys 1C0D, "$keycodes"
check "pcsim: --keys: '1C0D0' is not a key code (four hex digits)" "$pcsim" exec --keys 1C0D0 "$keycodes"
check "pcsim: --keys-after: 'soon' is not a number of ticks" "$pcsim" exec --keys 1C0D --keys-after soon "$keycodes"
check "pcsim: --keys-after: '-1' is not a number of ticks" "$pcsim" exec --keys-after -1 "$keycodes"
check "pcsim: --keys needs a value" "$pcsim" exec --keys
check "pcsim: --drive: '$none' is not a directory" "$pcsim" exec --drive "$none" X.EXE
profiles=$(sed -n 's/^profiles: //p' "$err.help")
check "pcsim: --profile: 'vga99' is not a profile; the profiles: $profiles" "$pcsim" exec --profile vga99 "$keycodes"
check "pcsim: unknown option --fast for pcsim exec" "$pcsim" exec --fast "$keycodes"
check "pcsim: NOSUCH.EXE not found on drive ." "$pcsim" exec NOSUCH.EXE
check "$usage" "$pcsim" exec
check "pcsim: --drive: '$none' is not a directory" "$pcsim" run --drive "$none" X.EXE
check "pcsim: --profile: 'x' is not a profile; the profiles: $profiles" "$pcsim" run --profile x "$keycodes"
check "pcsim: unknown option --keys for pcsim run" "$pcsim" run --keys 1C0D "$keycodes"
check "pcsim: NOSUCH.EXE not found on drive ." "$pcsim" run NOSUCH.EXE
check "$usage" "$pcsim" run
check "pcsim: --drive needs a value" "$pcsim" shell --drive
check "pcsim: --drive: '$none' is not a directory" "$pcsim" shell --drive "$none"
check "pcsim: unknown option --high for pcsim shell" "$pcsim" shell --high
check "pcsim: pcsim shell takes no program: KEYCODES" "$pcsim" shell KEYCODES
check "$usage" "$pcsim" start
check "$usage" "$pcsim"
check "pcsim_bench: --keys: 'zz' is not a key code (four hex digits)" "$bench" --keys 1C0D,zz "$keycodes"
check "pcsim_bench: --idle: 'long' is not a number of seconds" "$bench" --idle long "$keycodes"
check "pcsim_bench: --idle needs a value" "$bench" --idle
check "pcsim_bench: unknown option --fast" "$bench" --fast 1 "$keycodes"
[ $fail -eq 0 ] && echo "bad options: status 2 and a message for each"
exit $fail
