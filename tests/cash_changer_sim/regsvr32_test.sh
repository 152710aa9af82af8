#!/usr/bin/env bash
# Registers the simulated control with regsvr32 in a Wine prefix of its own (never the prefix the
# other tests share, where the control must stay unregistered), checks its registry entries and
# that an app creates it through them, checks that unregistering leaves another server's entries
# alone, unregisters it and checks that nothing of it is left. The prefix is kept for the next run;
# its own server is stopped at the end, whatever happened.
#
#   regsvr32_test.sh BIN_DIR PREFIX_DIR CLSID
# CLSID is the control's class, "{...}" as the registry writes it.
set -u
bin=$1
prefix=$2
clsid=$3
export WINEPREFIX=$prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=;mshtml="
# Two test runs of one build tree at once take turns with the prefix, whose registry and server
# are one run's at a time: the script runs again under a lock beside the prefix, which flock holds
# (never a Wine process started here, which could outlive the test).
if [ -z "${REGSVR32_TEST_TURN:-}" ]; then
  exec env REGSVR32_TEST_TURN=1 flock -o "$prefix.lock" bash "$0" "$@"
fi
work="$prefix.run"
mkdir -p "$prefix" "$work"
log="$work/wine.log"
: >"$log"
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

if [ ! -f "$prefix/system.reg" ]; then
  echo "Creating the Wine prefix in $prefix"
  wineboot -i </dev/null >>"$log" 2>&1 || true
  wineserver -w </dev/null >>"$log" 2>&1 || true
fi
setsid wineserver -f -p </dev/null >>"$log" 2>&1 &
server=$!

stop_server() {
  (cd "$bin" && wine regsvr32 /u /s cash_changer_sim.dll </dev/null >>"$log" 2>&1) || true
  wineserver -k </dev/null >>"$log" 2>&1 || true
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
}
trap stop_server EXIT

cd "$bin" || exit 1
# Whatever an interrupted run left behind goes first.
wine regsvr32 /u /s cash_changer_sim.dll </dev/null >>"$log" 2>&1

wine regsvr32 /s cash_changer_sim.dll </dev/null >>"$log" 2>&1 || fail "regsvr32 did not register"
wine reg query "HKCR\\CLSID\\$clsid\\InprocServer32" </dev/null >"$work/inproc.txt" 2>>"$log" ||
  fail "no InprocServer32 key"
grep -q 'ThreadingModel.*REG_SZ.*Apartment' "$work/inproc.txt" || fail "ThreadingModel is not Apartment"
grep -qi 'REG_SZ.*cash_changer_sim\.dll' "$work/inproc.txt" || fail "InprocServer32 is not the DLL"
wine reg query "HKCR\\CLSID\\$clsid\\VersionIndependentProgID" </dev/null >"$work/progid.txt" 2>>"$log"
tr -d '\r' <"$work/progid.txt" | grep -q 'REG_SZ *OPOS\.CashChanger$' ||
  fail "no version-independent ProgID"
wine reg query "HKCR\\OPOS.CashChanger\\CurVer" </dev/null >"$work/curver.txt" 2>>"$log"
grep -q 'OPOS\.CashChanger\.1\.16' "$work/curver.txt" || fail "no CurVer"
wine sim_registry_probe.exe present </dev/null >"$work/present.txt" 2>>"$log" ||
  fail "the control is not created through the registry: $(tr '\n' ' ' <"$work/present.txt")"

# Another server registered under the class is left alone by our unregistration.
wine reg add "HKCR\\CLSID\\$clsid\\InprocServer32" /ve /d 'C:\OPOS\OtherCashChanger.ocx' /f \
  </dev/null >>"$log" 2>&1
if wine regsvr32 /u /s cash_changer_sim.dll </dev/null >>"$log" 2>&1; then
  fail "unregistering removed another server's class"
fi
wine reg query "HKCR\\CLSID\\$clsid\\InprocServer32" </dev/null >"$work/other.txt" 2>>"$log"
grep -q 'OtherCashChanger' "$work/other.txt" || fail "another server's class was touched"

wine regsvr32 /s cash_changer_sim.dll </dev/null >>"$log" 2>&1 || fail "regsvr32 did not register again"
wine regsvr32 /u /s cash_changer_sim.dll </dev/null >>"$log" 2>&1 || fail "regsvr32 /u did not unregister"
if wine reg query "HKCR\\CLSID\\$clsid" </dev/null >>"$log" 2>&1; then
  fail "the class is still registered"
fi
if wine reg query "HKCR\\OPOS.CashChanger" </dev/null >>"$log" 2>&1; then
  fail "the ProgID is still registered"
fi
wine sim_registry_probe.exe absent </dev/null >"$work/absent.txt" 2>>"$log" ||
  fail "something of the control is still registered: $(tr '\n' ' ' <"$work/absent.txt")"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; Wine's output is in $log"
  exit 1
fi
echo "regsvr32 registered and unregistered the simulated control"
