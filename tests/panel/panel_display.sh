#!/usr/bin/env bash
# scripts/panel draws on the caller's display: with DISPLAY set (here an X server of the test's
# own, standing for a person's desktop) the panel's window appears there, and the script says so;
# without DISPLAY it goes to the build's Xvfb, and the script says that instead. A Ctrl-C to the
# run's process group, or SIGTERM to the script, closes the panel (status 130), and its window
# is gone.
# Usage: panel_display.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
# shellcheck source=../cli/runs_support.sh
source "$(dirname "$0")/../cli/runs_support.sh"
command -v Xvfb >/dev/null && command -v xwininfo >/dev/null || {
  echo "Xvfb and xwininfo are needed" >&2
  exit 77
}
set -m
desktop_pid=
panel=
cleanup() {
  [ -n "$panel" ] && kill -KILL -- "-$panel" 2>/dev/null
  [ -n "$desktop_pid" ] && kill "$desktop_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The "desktop": an X server on a free display number.
: >"$work/number"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/number" </dev/null >/dev/null 2>&1 &
desktop_pid=$!
for _ in $(seq 1 500); do
  [ "$(wc -l <"$work/number")" -ge 1 ] && break
  sleep 0.02
done
desktop=":$(head -n 1 "$work/number")"
[ "$desktop" != ":" ] || fail "the test's X server did not start"

# windows_on DISPLAY: the panel windows on it.
windows_on() { xwininfo -display "$1" -root -tree 2>/dev/null | grep -c "Cash changer simulator"; }

# A process id no process has: the panel shows that no simulator answers, with no session needed.
env --default-signal=INT DISPLAY="$desktop" "$root/scripts/panel" --pid 4294967294 \
  >"$work/shown.out" 2>"$work/shown.err" &
panel=$!
for _ in $(seq 1 600); do
  [ "$(windows_on "$desktop")" -ge 1 ] && break
  kill -0 "$panel" 2>/dev/null || break
  sleep 0.1
done
[ "$(windows_on "$desktop")" -ge 1 ] || fail "no panel window on the caller's display: $(cat "$work/shown.err")"
grep -qF "The panel's window: on your display, $desktop" "$work/shown.err" ||
  fail "the script did not say which display: $(cat "$work/shown.err")"
kill -INT -- "-$panel"
for _ in $(seq 1 300); do
  kill -0 "$panel" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$panel" 2>/dev/null && fail "a Ctrl-C did not close the panel"
wait "$panel"
status=$?
panel=
[ $status -eq 130 ] || fail "the panel closed by Ctrl-C ended with $status: $(cat "$work/shown.err")"
[ "$(windows_on "$desktop")" -eq 0 ] || fail "the panel's window stayed on the display"

# Without DISPLAY: the build's Xvfb, never the desktop; SIGTERM to the script closes it too.
env --default-signal=INT -u DISPLAY "$root/scripts/panel" --pid 4294967294 \
  >"$work/hidden.out" 2>"$work/hidden.err" &
panel=$!
for _ in $(seq 1 600); do
  grep -q "The panel's window:" "$work/hidden.err" && break
  kill -0 "$panel" 2>/dev/null || break
  sleep 0.1
done
grep -q "The panel's window: on the build's Xvfb" "$work/hidden.err" ||
  fail "without DISPLAY the script said: $(cat "$work/hidden.err")"
sleep 2
[ "$(windows_on "$desktop")" -eq 0 ] || fail "without DISPLAY the panel drew on the desktop"
kill -TERM "$panel"
for _ in $(seq 1 300); do
  kill -0 "$panel" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$panel" 2>/dev/null && fail "SIGTERM did not close the panel"
wait "$panel"
status=$?
panel=
[ $status -eq 130 ] || fail "the panel closed by SIGTERM ended with $status"
echo "the panel drew on the caller's display $desktop, on the build's Xvfb without one, and closed on Ctrl-C and SIGTERM"
