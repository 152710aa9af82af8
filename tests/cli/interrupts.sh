#!/usr/bin/env bash
# Ctrl-C and its kin reach real runs of scripts/torvane (and scripts/demo and scripts/bench) at
# several moments: SIGINT to the run's process group, as a terminal sends it, while Wine starts,
# inside a call that the device takes 8 s to finish, inside a wait, while an interactive session
# waits for its next line, twice in a row; and SIGTERM to the script alone. Each run ends with
# status 130; no line after the interrupt runs; a call in progress is answered and printed, and
# the session says after which call it stopped; an interrupted demo runs none of its session; an
# interrupted benchmark leaves the last good report in place.
# Usage: interrupts.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
# shellcheck source=runs_support.sh
source "$(dirname "$0")/runs_support.sh"
# Each run in a process group of its own, as a terminal's foreground job is.
set -m
running=
# A run signalled at once may be hit while it is still this shell's fork, before it runs the
# script; that copy of the shell then runs this trap as it dies. Only the test's own shell cleans
# up.
cleanup() {
  [ "$BASHPID" = "$$" ] || return 0
  [ -n "$running" ] && kill -KILL -- "-$running" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The device takes 8 s to pay out: a Ctrl-C during the payout must not let the session go on.
cat >"$work/slow.txt" <<'SCRIPT'
openCashChanger
sim delay DispenseChange 8000
dispenseChange {"dispense": 630}
checkChangerStatus
closeCashChanger
SCRIPT

# start NAME ARGS...: scripts/torvane ARGS in the background, its output in $work/NAME.out/.err.
start() {
  local name=$1
  shift
  # Made here: a run interrupted before its redirections leaves them empty, not missing.
  : >"$work/$name.out"
  : >"$work/$name.err"
  env --default-signal=INT "$root/scripts/torvane" "$@" >"$work/$name.out" 2>"$work/$name.err" &
  running=$!
}

# until_in FILE TEXT: waits (at most 120 s) until FILE holds TEXT while the run goes on.
until_in() {
  for _ in $(seq 1 1200); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    kill -0 "$running" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# finish NAME: waits for the run (at most 60 s: one that does not end is a failure) and sets
# status.
finish() {
  local name=$1
  for _ in $(seq 1 600); do
    kill -0 "$running" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$running" 2>/dev/null; then
    kill -KILL -- "-$running" 2>/dev/null
    fail "$name: the run did not end after the interrupt: $(cat "$work/$name.out")"
  fi
  wait "$running"
  status=$?
  running=
}

# expect_interrupted NAME LAST: status 130, and standard output ends with the line LAST.
expect_interrupted() {
  local name=$1 last=$2
  [ "$status" -eq 130 ] || fail "$name: exited with $status: $(cat "$work/$name.out"; tail -3 "$work/$name.err")"
  [ "$(tail -n 1 "$work/$name.out")" = "$last" ] ||
    fail "$name: the output does not end with \"$last\": $(cat "$work/$name.out")"
  ! grep -q "checkChangerStatus" "$work/$name.out" || fail "$name: a line ran after the interrupt"
}

# 1. Inside the slow call: its reply is awaited and printed, then the session stops.
start call --json "$work/slow.txt"
until_in "$work/call.err" "dispenseChange called" || fail "call: the payout never began: $(tail -3 "$work/call.err")"
kill -INT -- "-$running"
finish call
expect_interrupted call '{"interrupted":true,"after":"dispenseChange"}'
grep -q '^{"call":"dispenseChange","args":{"dispense":630},"id":2,"reply":{"success":{"code":0,' "$work/call.out" ||
  fail "call: the payout's reply was not printed: $(cat "$work/call.out")"

# 2. The same in the readable form, with SIGTERM to the script alone: it is passed on as SIGINT.
start term "$work/slow.txt"
until_in "$work/term.err" "dispenseChange called" || fail "term: the payout never began"
kill -TERM "$running"
finish term
expect_interrupted term "interrupted after dispenseChange"

# 3. Twice: the second one ends the session at once, before the payout's reply.
start twice --json "$work/slow.txt"
until_in "$work/twice.err" "dispenseChange called" || fail "twice: the payout never began"
kill -INT -- "-$running"
sleep 1
kill -INT -- "-$running"
finish twice
[ "$status" -eq 130 ] || fail "twice: exited with $status"
! grep -q '"id":2,"reply"' "$work/twice.out" || fail "twice: the session waited for the payout: $(cat "$work/twice.out")"

# 4. Inside a wait of an hour: it ends at once.
printf 'checkChangerStatus\nwait 3600000\ncheckChangerStatus\n' >"$work/wait.txt"
start wait --no-device "$work/wait.txt"
until_in "$work/wait.out" "wait 3600000 ms" || fail "wait: the wait never began: $(cat "$work/wait.out")"
kill -INT -- "-$running"
finish wait
[ "$status" -eq 130 ] || fail "wait: exited with $status"
[ "$(tail -n 1 "$work/wait.out")" = "interrupted after checkChangerStatus" ] || fail "wait: $(cat "$work/wait.out")"
[ "$(grep -c '^checkChangerStatus' "$work/wait.out")" -eq 1 ] || fail "wait: a line ran after the interrupt"

# 5. Standard input that stays open, as a person who typed one line: the read is given up.
mkfifo "$work/input"
exec 6<>"$work/input"
env --default-signal=INT "$root/scripts/torvane" --no-device <"$work/input" >"$work/input.out" 2>"$work/input.err" &
running=$!
echo checkChangerStatus >&6
until_in "$work/input.out" "checkChangerStatus" || fail "input: the line was not run"
kill -INT -- "-$running"
finish input
exec 6>&-
[ "$status" -eq 130 ] || fail "input: exited with $status"
[ "$(tail -n 1 "$work/input.out")" = "interrupted after checkChangerStatus" ] || fail "input: $(cat "$work/input.out")"

# 6. At moments from the script's own start through Wine's: whatever the moment, the run ends
# with 130, and either no line of the script ran (the interrupt came before the program took it)
# or the session says it stopped; the line after the slow payout never runs.
for delay in 0 0.2 0.5 0.8 1 1.2 1.5 2 3; do
  start "early$delay" --json "$work/slow.txt"
  sleep "$delay"
  kill -INT -- "-$running"
  finish "early$delay"
  [ "$status" -eq 130 ] || fail "SIGINT after ${delay}s: exited with $status: $(cat "$work/early$delay.out")"
  if [ -s "$work/early$delay.out" ]; then
    last=$(tail -n 1 "$work/early$delay.out")
    case "$last" in
      '{"interrupted":true,'*) ;;
      *) fail "SIGINT after ${delay}s: the output does not end with the interrupt: $(cat "$work/early$delay.out")" ;;
    esac
  fi
  ! grep -q "checkChangerStatus" "$work/early$delay.out" || fail "SIGINT after ${delay}s: a line ran after it"
  echo "SIGINT after ${delay}s: $(wc -l <"$work/early$delay.out") line(s), the last: $(tail -n 1 "$work/early$delay.out")"
done

# 7. The demo, interrupted as it starts: 130, and no line of its session.
: >"$work/demo.out"
: >"$work/demo.err"
env --default-signal=INT "$root/scripts/demo" >"$work/demo.out" 2>"$work/demo.err" &
running=$!
kill -INT -- "-$running"
finish demo
[ "$status" -eq 130 ] || fail "demo: exited with $status: $(cat "$work/demo.out")"
! grep -q "openCashChanger" "$work/demo.out" || fail "demo: its session ran: $(cat "$work/demo.out")"

# 8. The benchmark: interrupted, it exits 130 and the last good report stays.
export TORVANE_BENCH_OUT="$work/bench"
report="$TORVANE_BENCH_OUT/report.txt"
mkdir -p "$TORVANE_BENCH_OUT"
echo "the last good report" >"$report"
env --default-signal=INT "$root/scripts/bench" --calls 2000000 --rounds 20 --events 5000 \
  >"$work/bench.out" 2>"$work/bench.err" &
running=$!
until_in "$work/bench.err" "] every method and its floor" || fail "bench: no progress: $(tail -3 "$work/bench.err")"
kill -INT -- "-$running"
finish bench
bench_report=$(cat "$report")
[ "$status" -eq 130 ] || fail "bench: exited with $status: $(tail -3 "$work/bench.err")"
[ "$bench_report" = "the last good report" ] || fail "bench: the report was replaced: $bench_report"
! compgen -G "$report.partial.*" >/dev/null || fail "bench: its partial report was left"

echo "every interrupted run ended with 130, after the call in progress and before the next line"
