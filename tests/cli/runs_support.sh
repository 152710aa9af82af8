# What the tests of scripts/torvane runs share: the check that the build is the one the script
# runs (else the test is skipped, status 77), a scratch folder in $work, and fail.
# Source it with SOURCE_DIR BUILD_DIR as $1 and $2; it sets root, build and work.
root=$1
build=$2
if [ "$(cd "$build" && pwd)" != "$root/build" ]; then
  echo "scripts/torvane runs the build in $root/build; this build is elsewhere" >&2
  exit 77
fi
work=$(mktemp -d)
fail() { echo "FAIL: $*" >&2; exit 1; }
