#!/usr/bin/env bash
# Two runs of scripts/torvane at once meet over the simulator's pipe: run A is a till session
# waiting in a deposit; run B finds A's simulator with `torvane sim list`, inserts cash into it
# with `torvane sim insert --pid`, and ends, leaving A running: A gets its DataEvents, finishes
# its deposit and ends well. Once A is gone, its simulator answers no more.
# Usage: runs_meet.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
# shellcheck source=runs_support.sh
source "$(dirname "$0")/runs_support.sh"
a=
cleanup() {
  [ -n "$a" ] && kill "$a" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A's device is told apart from any other running at the same time by a stock of its own.
ones=$((100 + RANDOM % 100))
tens=$((RANDOM % 50))
marker="\"stock\":\"1:$ones,5:40,10:$tens,"
cat >"$work/a.txt" <<SCRIPT
openCashChanger
sim stock 1:$ones,10:$tens
startDeposit
wait DataEvent 60000
wait DataEvent 10000
wait DataEvent 10000
depositAmount
fixDeposit
endDeposit {"end_deposit": 2}
wait 4000
closeCashChanger
SCRIPT

"$root/scripts/torvane" --json "$work/a.txt" >"$work/a.out" 2>"$work/a.err" &
a=$!

pid=
for _ in $(seq 1 120); do
  kill -0 "$a" 2>/dev/null || break
  "$root/scripts/torvane" sim list --json >"$work/list.out" 2>"$work/list.err"
  pid=$(grep -F "$marker" "$work/list.out" | sed -n 's/^{"process":\([0-9]*\),.*/\1/p' | head -1)
  [ -n "$pid" ] && grep -q '"depositStatus":1' <<<"$(grep -F "$marker" "$work/list.out")" && break
  pid=
  sleep 0.5
done
[ -n "$pid" ] || fail "run B did not find run A's simulator: $(cat "$work/list.out" "$work/list.err" | tail -5); A: $(tail -5 "$work/a.err")"

"$root/scripts/torvane" sim insert 1000:2,500:1 --pid "$pid" --json >"$work/b.out" 2>"$work/b.err"
status=$?
[ $status -eq 0 ] || fail "run B's insert exited with $status: $(tail -5 "$work/b.err")"
[ "$(cat "$work/b.out")" = '{"sim":"insert","ok":true}' ] || fail "run B wrote: $(cat "$work/b.out")"
# B's run is over (its wine_stop done); A is in its last wait.
kill -0 "$a" 2>/dev/null || fail "run A ended with run B: $(tail -5 "$work/a.err")"

wait "$a"
status=$?
a=
[ $status -eq 0 ] || fail "run A exited with $status: $(cat "$work/a.out"; tail -5 "$work/a.err")"
events=$(grep -c '^{"event":"DataEvent"' "$work/a.out")
amounts=$(sed -n 's/^{"event":"DataEvent","args":\([0-9]*\)}$/\1/p' "$work/a.out" | tr '\n' ' ')
[ "$amounts" = "1000 2000 2500 " ] || fail "run A's DataEvents: $amounts ($events lines): $(cat "$work/a.out")"
grep -q '^{"call":"depositAmount","args":null,"id":3,"reply":{"success":2500}}$' "$work/a.out" ||
  fail "run A's deposit amount: $(cat "$work/a.out")"

"$root/scripts/torvane" sim state --pid "$pid" >"$work/gone.out" 2>"$work/gone.err"
status=$?
[ $status -eq 2 ] || fail "the simulator of run A answered after its end (status $status): $(cat "$work/gone.out")"
echo "run B reached run A's simulator (process $pid) and ended; run A got 1000, 2000, 2500 and ended well"
