# Shared by the scripts that run Windows programs: one Wine prefix inside the build tree and one
# wineserver for the whole run. Source this file, then call wine_start BUILD_DIR and wine_stop.

# A Windows process's writes to /dev/null are very slow under Wine, so the warm-up output goes to a
# log file instead.
wine_start() {
  local build_dir=$1
  export WINEPREFIX="$build_dir/wine-prefix"
  export WINEDEBUG=-all
  # No debugger on a crash, and no Mono or Gecko installers when the prefix is made.
  export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=;mshtml="
  mkdir -p "$build_dir"
  local log="$build_dir/wine.log"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix in $WINEPREFIX" >&2
    wineboot -i </dev/null >>"$log" 2>&1 || true
    wineserver -w </dev/null >>"$log" 2>&1 || true
  fi
  # One persistent server in the foreground (so that its pid is ours to stop), started detached so
  # that no Wine helper process inherits the test runner's pipes.
  setsid wineserver -f -p </dev/null >>"$log" 2>&1 &
  WINE_SERVER_PID=$!
  wine cmd /c exit </dev/null >>"$log" 2>&1 || true
}

# Ends the prefix's Wine processes (services, explorer...) through the server, then the server
# itself by its pid.
wine_stop() {
  if [ -n "${WINE_SERVER_PID:-}" ]; then
    wineserver -k </dev/null >/dev/null 2>&1 || true
    kill "$WINE_SERVER_PID" 2>/dev/null || true
    wait "$WINE_SERVER_PID" 2>/dev/null || true
    WINE_SERVER_PID=
  fi
}
