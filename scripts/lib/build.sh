# Shared by the scripts that build: installs what is missing (scripts/setup), configures the
# build tree once and builds what is out of date. Source this file, then call
# torvane_build ROOT BUILD_DIR [LOG]. The build's output goes to standard error, or to LOG when
# one is given (and its end to standard error when the build fails), so that a script's standard
# output stays its own. With LOG, a build that has work to do says so in one line; an up-to-date
# one prints nothing. Two scripts building the same tree at once take turns (a lock under the
# build tree).

torvane_build() {
  local root=$1 build_dir=$2 log=${3:-}
  "$root/scripts/setup" >&2 || return 1
  mkdir -p "$build_dir"
  if [ -n "$log" ]; then
    if ! _torvane_build_up_to_date "$build_dir"; then
      echo "Building what is out of date (its output in $log)" >&2
    fi
    if ! _torvane_build_locked "$root" "$build_dir" >"$log" 2>&1; then
      tail -n 30 "$log" >&2
      echo "The build failed; its output is in $log." >&2
      return 1
    fi
    return 0
  fi
  _torvane_build_locked "$root" "$build_dir" >&2
}

# Whether the configured build has nothing to do but the check of the plugin's sources that runs
# every time.
_torvane_build_up_to_date() {
  local build_dir=$1
  [ -f "$build_dir/CMakeCache.txt" ] || return 1
  [ -z "$(ninja -C "$build_dir" -n 2>/dev/null | grep '^\[' | grep -v 'Checking the plugin sources')" ]
}

_torvane_build_locked() {
  local root=$1 build_dir=$2
  (
    flock 8
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
      cmake -S "$root" -B "$build_dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build "$build_dir" -j "$(nproc)"
  ) 8>"$build_dir/.build.lock"
}
