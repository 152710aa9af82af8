#!/usr/bin/env bash
# Two runs of scripts/torvane at once share the build's Wine prefix and server: the one that ends
# first stops neither the server nor the other's program, which works on to its end. The long run
# reads its lines from a pipe that this test holds, so it is still there, waiting for its next
# line, however long the short one takes; once the short run is over it gets its last lines, and
# answers them. The register of runs is left without their entries (and without a stale entry of
# a run that died); the server is still running exactly when some other run is still registered
# (scripts/test, when it runs this test).
# Usage: concurrent_runs.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
# shellcheck source=runs_support.sh
source "$(dirname "$0")/runs_support.sh"
long=
cleanup() {
  [ -n "$long" ] && kill "$long" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

check() { echo "{\"call\":\"checkChangerStatus\",\"args\":null,\"id\":$1,\"reply\":{\"success\":-1}}"; }
printf 'checkChangerStatus\n' >"$work/short.txt"

# A run that died without stopping: its entry must not count as a run still alive. Its process id
# is above the largest one Linux gives, and its own to this test (another run of the suite may run
# this test at the same time in the same tree).
runs="$build/wine-runs"
mkdir -p "$runs"
dead=$((4194304 + $$))
echo "$dead 1" >"$runs/run-$dead"

mkfifo "$work/long.in"
exec 6<>"$work/long.in"
"$root/scripts/torvane" --json --no-device <"$work/long.in" >"$work/long.out" 2>"$work/long.err" 6>&- &
long=$!
echo checkChangerStatus >&6
# The long run waits for its next line once its first one is out.
for _ in $(seq 1 600); do
  [ -s "$work/long.out" ] && break
  kill -0 "$long" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$work/long.out" ]; then
  ended="still running"
  if ! kill -0 "$long" 2>/dev/null; then
    wait "$long"
    ended="ended with $?"
  fi
  fail "the long run wrote nothing ($ended): $(tail -5 "$work/long.err")"
fi

"$root/scripts/torvane" --json --no-device "$work/short.txt" >"$work/short.out" 2>"$work/short.err"
short_status=$?
[ $short_status -eq 0 ] || fail "the short run exited with $short_status: $(tail -5 "$work/short.err")"
[ "$(cat "$work/short.out")" = "$(check 1)" ] || fail "the short run wrote: $(cat "$work/short.out")"
kill -0 "$long" 2>/dev/null || fail "the long run ended with the short one: $(tail -5 "$work/long.err")"

# Its last lines, after the short run's stop: the server still serves it.
printf 'checkChangerStatus\ncheckChangerStatus\n' >&6
exec 6>&-
wait "$long"
long_status=$?
long=
[ $long_status -eq 0 ] || fail "the long run exited with $long_status: $(tail -5 "$work/long.err")"
expected=$(printf '%s\n%s\n%s' "$(check 1)" "$(check 2)" "$(check 3)")
[ "$(cat "$work/long.out")" = "$expected" ] || fail "the long run wrote: $(cat "$work/long.out")"

[ ! -e "$runs/run-$dead" ] || fail "the entry of a run that died was kept"
others=0
for run in "$runs"/run-*; do
  [ -e "$run" ] || continue
  read -r pid start <"$run"
  stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  [ "${20}" = "$start" ] && others=$((others + 1))
done
server_alive=0
if [ -f "$runs/server" ]; then
  read -r pid _ <"$runs/server"
  kill -0 "$pid" 2>/dev/null && server_alive=1
fi
if [ $others -gt 0 ] && [ $server_alive -eq 0 ]; then
  fail "the server was stopped while $others other run(s) still use it"
fi
if [ $others -eq 0 ] && [ $server_alive -eq 1 ]; then
  fail "the last run out left the server running"
fi
echo "both runs ran to their end; $others other run(s) registered, server alive: $server_alive"
