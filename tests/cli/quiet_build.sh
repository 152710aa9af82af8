#!/usr/bin/env bash
# scripts/torvane on an up-to-date build prints nothing of the build: `scripts/torvane --version`
# writes its one line, `torvane <the pubspec's version>`, and nothing on standard error.
# Usage: quiet_build.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
# shellcheck source=runs_support.sh
source "$(dirname "$0")/runs_support.sh"
trap 'rm -rf "$work"' EXIT
version=$(sed -n 's/^version:[[:space:]]*\([^[:space:]#]*\).*/\1/p' "$root/pubspec.yaml")
[ -n "$version" ] || fail "pubspec.yaml has no version"
"$root/scripts/torvane" --version >"$work/out" 2>"$work/err"
status=$?
[ $status -eq 0 ] || fail "scripts/torvane --version exited with $status: $(cat "$work/err")"
[ "$(cat "$work/out")" = "torvane $version" ] || fail "it printed: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "an up-to-date build printed: $(cat "$work/err")"
echo "scripts/torvane --version printed \"torvane $version\" and nothing else"
