# Shared by the scripts that run Windows programs: one Wine prefix inside the build tree and one
# wineserver for it, shared by every run that uses the tree at the same time (a session's
# processes can then meet another session's over named pipes, which only meet within one
# server). Source this file, then call wine_start BUILD_DIR, and wine_stop when done.
#
# Runs at once. Each run registers itself in BUILD_DIR/wine-runs/ (a file named by its shell's
# pid, holding that process's start time, so that a reused pid is not taken for the run). The
# first run starts the server; later runs use it. wine_stop takes the run's file away, and only
# the last run out — no other registered run still alive — ends the prefix's processes and the
# server; a run that ends first leaves the others' programs and the server alone. A run that died
# without wine_stop is pruned by the next start or stop. Starting and stopping hold
# BUILD_DIR/wine-runs/.lock, so no run starts while the last one is stopping.
#
# Pipes. The server and Wine's helper processes (services, explorer...) are started here,
# detached (setsid, output to BUILD_DIR/wine.log), and persist until the last run stops, so no
# Windows program run later starts them. A helper started from a test would inherit CTest's pipes
# and keep CTest waiting after the last test.
#
# The display. A Windows program that opens windows (the device panel) needs an X display, and the
# server's desktop takes its display from the first Windows process of the server: every run of
# the prefix must use the same one. So the first run starts an X server of its own, Xvfb (which
# picks a free display number), before the Wine server, records it in BUILD_DIR/wine-runs/display
# ("PID START :N"), and every run exports that DISPLAY; the last run out stops it after the Wine
# server. Windows on it are seen by no one; the tests read them through window messages and
# screenshots. No window manager runs there, so the prefix has Wine draw the frames itself, and
# Wine's own fonts are linked into the prefix (see _wine_link_fonts).
#
# A Windows process's writes to /dev/null are very slow under Wine, so output goes to the log.
# Whatever is started while the lock is held gets the lock's descriptor closed (9>&-): a server
# that kept it open would hold the lock for as long as it runs.

# The start time of process $1 (field 22 of /proc/PID/stat), empty when there is no such process.
_wine_start_time() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  # shellcheck disable=SC2086
  set -- $stat
  echo "${20}"
}

# Whether the process recorded in file $1 ("PID START") is still that process.
_wine_recorded_alive() {
  local pid start
  [ -f "$1" ] || return 1
  read -r pid start _ <"$1" || return 1
  [ -n "$pid" ] && [ -n "$start" ] && [ "$(_wine_start_time "$pid")" = "$start" ]
}

# Takes the files of runs that are gone out of the register.
_wine_prune_runs() {
  local run
  for run in "$WINE_RUNS_DIR"/run-*; do
    [ -e "$run" ] || continue
    _wine_recorded_alive "$run" || rm -f "$run"
  done
}

# Starts the prefix's server detached and waits until it listens. The server's pid is recorded
# only when it is ours: a server already running for the prefix (not started by these scripts)
# makes ours exit at once, and is then used as it is.
_wine_start_server() {
  local log=$1
  rm -f "$WINE_RUNS_DIR/server"
  setsid wineserver -f -p </dev/null >>"$log" 2>&1 9>&- &
  local pid=$! tries=0
  while [ $tries -lt 200 ]; do
    kill -0 "$pid" 2>/dev/null || break
    if ls -l "/proc/$pid/fd" 2>/dev/null | grep -q 'socket:'; then
      echo "$pid $(_wine_start_time "$pid")" >"$WINE_RUNS_DIR/server"
      break
    fi
    sleep 0.01
    tries=$((tries + 1))
  done
  # Wine's helper processes, started now with the server's detached output.
  setsid -w wine cmd /c exit </dev/null >>"$log" 2>&1 9>&- || true
  # No window manager runs on the display: Wine draws the windows' frames and captions itself.
  if ! grep -q '^"Decorated"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
    setsid -w wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f \
      </dev/null >>"$log" 2>&1 9>&- || true
  fi
}

# Wine's own fonts (Debian's fonts-wine: Tahoma, which the dialog font stands for, and Marlett, the
# glyphs of the caption buttons) where this Wine looks for them, the prefix's Fonts folder; without
# them windows are drawn in whatever font the system has.
_wine_link_fonts() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts" font
  [ -d "$fonts" ] || return 0
  for font in /usr/share/wine/fonts/*.ttf; do
    [ -e "$font" ] || continue
    [ -e "$fonts/${font##*/}" ] || ln -s "$font" "$fonts/"
  done
}

# Starts Xvfb detached on a free display and waits until it accepts connections (it writes the
# display number it took to descriptor 3 then). Nothing is recorded when it does not start; the
# runs then have no display, and only programs that open windows fail.
_wine_start_display() {
  local log=$1 number_file="$WINE_RUNS_DIR/display-number"
  rm -f "$WINE_RUNS_DIR/display" "$WINE_RUNS_DIR/display-pid"
  : >"$number_file"
  # The pid is Xvfb's own even where setsid forks (a caller with job control).
  setsid bash -c 'echo $$ >"$1"; exec Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset' \
    _ "$WINE_RUNS_DIR/display-pid" 3>"$number_file" </dev/null >>"$log" 2>&1 9>&- &
  local pid= tries=0 number=
  while [ $tries -lt 1000 ]; do
    [ -n "$pid" ] || pid=$(cat "$WINE_RUNS_DIR/display-pid" 2>/dev/null || true)
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then break; fi
    # The number is written with its line end once the server listens.
    if [ "$(wc -l <"$number_file")" -ge 1 ]; then
      number=$(head -n 1 "$number_file")
      break
    fi
    sleep 0.01
    tries=$((tries + 1))
  done
  rm -f "$number_file" "$WINE_RUNS_DIR/display-pid"
  if [ -n "$number" ] && [ -n "$pid" ]; then
    echo "$pid $(_wine_start_time "$pid") :$number" >"$WINE_RUNS_DIR/display"
  else
    echo "Xvfb did not start; Windows programs that open windows will fail (see $log)" >&2
  fi
}

# The DISPLAY recorded for the prefix, empty when its Xvfb is not running.
_wine_recorded_display() {
  local pid start display
  _wine_recorded_alive "$WINE_RUNS_DIR/display" || return 0
  read -r pid start display <"$WINE_RUNS_DIR/display"
  echo "$display"
}

wine_start() {
  local build_dir=$1
  export WINEPREFIX="$build_dir/wine-prefix"
  export WINEDEBUG=-all
  # No debugger on a crash, and no Mono or Gecko installers when the prefix is made.
  export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=;mshtml="
  WINE_RUNS_DIR="$build_dir/wine-runs"
  mkdir -p "$WINE_RUNS_DIR"
  local log="$build_dir/wine.log"
  (
    # A Ctrl-C does not cut the start short (a prefix half made, an X server left unrecorded): the
    # caller looks at its own interrupt once this is done (scripts/lib/run.sh).
    trap '' INT
    flock 9
    _wine_prune_runs
    if ! _wine_recorded_alive "$WINE_RUNS_DIR/server" &&
      [ -z "$(_wine_recorded_display)" ]; then
      _wine_start_display "$log"
    fi
    DISPLAY=$(_wine_recorded_display)
    export DISPLAY
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "Creating the Wine prefix in $WINEPREFIX" >&2
      wineboot -i </dev/null >>"$log" 2>&1 9>&- || true
      wineserver -w </dev/null >>"$log" 2>&1 9>&- || true
    fi
    if ! _wine_recorded_alive "$WINE_RUNS_DIR/server"; then
      _wine_link_fonts
      _wine_start_server "$log"
    fi
    echo "$$ $(_wine_start_time $$)" >"$WINE_RUNS_DIR/run-$$"
  ) 9>"$WINE_RUNS_DIR/.lock"
  WINE_RUN_FILE="$WINE_RUNS_DIR/run-$$"
  WINE_RUN_SHELL=$BASHPID
  DISPLAY=$(_wine_recorded_display)
  export DISPLAY
}

# Ends the process recorded in file $1 ("PID START ...") if it is still that process, waits (5 s at
# most) until it is gone, and removes the file.
_wine_stop_recorded() {
  if _wine_recorded_alive "$1"; then
    local pid tries=0
    read -r pid _ <"$1"
    kill "$pid" 2>/dev/null || true
    while [ -e "/proc/$pid" ] && [ $tries -lt 500 ]; do
      sleep 0.01
      tries=$((tries + 1))
    done
  fi
  rm -f "$1"
}

# Stops the recorded Xvfb (after the Wine server, whose desktop is connected to it).
_wine_stop_display() { _wine_stop_recorded "$WINE_RUNS_DIR/display"; }

# Takes this run out of the register; the last run out ends the prefix's processes and the
# server. Only the shell that registered the run does: a fork of it that a signal ends before it
# starts its program (a background command, just forked) runs the exit trap too.
wine_stop() {
  [ -n "${WINE_RUN_FILE:-}" ] || return 0
  [ "$BASHPID" = "$WINE_RUN_SHELL" ] || return 0
  (
    trap '' INT
    flock 9
    rm -f "$WINE_RUN_FILE"
    _wine_prune_runs
    if ! compgen -G "$WINE_RUNS_DIR/run-*" >/dev/null; then
      wineserver -k </dev/null >>"$WINE_RUNS_DIR/../wine.log" 2>&1 || true
      # Gone before the lock is let go, so that the next run starts a server of its own.
      _wine_stop_recorded "$WINE_RUNS_DIR/server"
      _wine_stop_display
    fi
  ) 9>"$WINE_RUNS_DIR/.lock"
  WINE_RUN_FILE=
}
