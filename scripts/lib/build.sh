# Shared by the scripts that build: installs what is missing (scripts/setup), configures the
# build tree once and builds what is out of date. Source this file, then call
# torvane_build ROOT BUILD_DIR. Two scripts building the same tree at once take turns (a lock
# under the build tree); the build's own output goes to standard error, so that a script's
# standard output stays its own.

torvane_build() {
  local root=$1 build_dir=$2
  "$root/scripts/setup" >&2
  mkdir -p "$build_dir"
  (
    flock 8
    if [ ! -f "$build_dir/CMakeCache.txt" ]; then
      cmake -S "$root" -B "$build_dir" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DCMAKE_BUILD_TYPE=Release >&2
    fi
    cmake --build "$build_dir" -j "$(nproc)" >&2
  ) 8>"$build_dir/.build.lock"
}
