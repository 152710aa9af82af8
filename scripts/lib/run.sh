# Shared by the scripts that run one Windows program for the user (torvane, demo, panel, bench):
# what a Ctrl-C, SIGTERM or SIGHUP does to the run. Source this file first, call run_trap_signals
# at once, then run_interrupted after each step before the program (true: stop with status 130),
# and run_program CMD... for the program itself; it returns the program's status.
#
# A Ctrl-C reaches every process of the terminal's process group, so the program (Wine turns the
# SIGINT into a Ctrl-C event for its console control handler) gets it without us: it is never
# forwarded, since a second one would end the program at once. SIGTERM and SIGHUP would end Wine
# without the program's handler, so they are forwarded to it as SIGINT. An interrupt before the
# program has started stops the run; so does one that ended the program before its handler was
# there (Wine then ends it with STATUS_CONTROL_C_EXIT, 0xC000013A, or, while Wine itself is still
# starting, with 0 — seen on a loaded machine): either way the status is 130, and no line of the
# program's input has run. An interrupted run never reports another status.

RUN_INTERRUPTED=0
_run_child=

_run_on_interrupt() { RUN_INTERRUPTED=1; }

_run_on_termination() {
  RUN_INTERRUPTED=1
  if [ -n "$_run_child" ]; then kill -INT "$_run_child" 2>/dev/null || true; fi
}

run_trap_signals() {
  trap _run_on_interrupt INT
  trap _run_on_termination TERM HUP
}

run_interrupted() { [ "$RUN_INTERRUPTED" -eq 1 ]; }

run_program() {
  if run_interrupted; then return 130; fi
  # In the background, so that a trapped signal is handled at once while the program runs (a
  # foreground command would hold it back until the program ends); SIGINT reset to its default,
  # which a background command of a script would otherwise ignore, and the script's own standard
  # input, which a background command would otherwise lose.
  exec 7<&0
  env --default-signal=INT "$@" <&7 7<&- &
  _run_child=$!
  exec 7<&-
  local status=0
  while :; do
    wait "$_run_child"
    status=$?
    kill -0 "$_run_child" 2>/dev/null || break
  done
  # A wait cut short by a signal gave the signal's status: this one gives the program's.
  wait "$_run_child" 2>/dev/null
  local last=$?
  [ "$last" -ne 127 ] && status=$last
  _run_child=
  if run_interrupted; then status=130; fi
  return "$status"
}
