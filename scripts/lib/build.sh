# Shared by the scripts that build: installs what is missing (scripts/setup), configures the
# build tree once and builds what is out of date. Source this file, then call
# torvane_build ROOT BUILD_DIR [LOG]. The build's output goes to standard error, or to LOG when
# one is given (and its end to standard error when the build fails), so that a script's standard
# output stays its own. With LOG, a build that has work to do says so in one line.
#
# Runs at once in one tree share BUILD_DIR/.build.lock. A build holds it alone; looking whether
# there is anything to build holds it shared, so it waits only for a build in progress, never for
# another look. A tree with nothing out of date (but the check of the plugin's sources that runs
# on every build, and whose sources have not changed since it last passed) is not built again:
# nothing is printed and no log is touched, so a run started beside another run's build step, or
# beside a test of the tree that runs a script, never waits behind a build that has nothing to
# do. A run that has to wait says so in one line on standard error, and writes its log only once
# it holds the lock.

torvane_build() {
  local root=$1 build_dir=$2 log=${3:-}
  "$root/scripts/setup" >&2 || return 1
  mkdir -p "$build_dir"
  if _torvane_build_up_to_date "$build_dir" 8>"$build_dir/.build.lock"; then return 0; fi
  if [ -n "$log" ]; then
    echo "Building what is out of date (its output in $log)" >&2
    if ! _torvane_build_locked "$root" "$build_dir" "$log" 8>"$build_dir/.build.lock"; then
      tail -n 30 "$log" >&2
      echo "The build failed; its output is in $log." >&2
      return 1
    fi
    return 0
  fi
  _torvane_build_locked "$root" "$build_dir" 8>"$build_dir/.build.lock" >&2
}

# Takes the lock on descriptor 8, shared with -s; says so first when another run holds it.
_torvane_build_lock() {
  flock -n "$@" 8 && return 0
  echo "Waiting for another build of $build_dir to finish" >&2
  flock "$@" 8
}

# Whether the configured build has nothing to do but the check of the plugin's sources that runs
# every time: a dry run of Ninja, with the lock held shared (the dry run writes nothing, but reads
# logs that a build in progress appends to).
_torvane_build_up_to_date() {
  local build_dir=$1 plan
  [ -f "$build_dir/CMakeCache.txt" ] || return 1
  _torvane_build_lock -s || return 1
  plan=$(ninja -C "$build_dir" -n 2>/dev/null) || return 1
  [ -z "$(grep '^\[' <<<"$plan" | grep -v 'Checking the plugin sources')" ]
}

# Configures the tree if it is not, and builds it, with the lock held alone; the output goes to
# LOG when one is given (emptied only once the lock is held), else where the caller sends it.
_torvane_build_locked() {
  local root=$1 build_dir=$2 log=${3:-}
  _torvane_build_lock || return 1
  (
    if [ -n "$log" ]; then exec >"$log" 2>&1; fi
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
      cmake -S "$root" -B "$build_dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release
    fi
    cmake --build "$build_dir" -j "$(nproc)"
  )
}
