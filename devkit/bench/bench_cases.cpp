// The benchmark's round of calls.
#include "bench_cases.h"

namespace torvane_bench {
namespace {

using flutter::EncodableMap;
using flutter::EncodableValue;

// Builds the argument map of a method that takes one named value: With("count", EncodableValue(1))
// gives a map whose single key is the string "count".
EncodableValue With(const char* key, EncodableValue value) {
  return EncodableValue(EncodableMap{{EncodableValue(key), std::move(value)}});
}

// Order matters here. startDeposit begins a deposit that endDeposit closes with 1, and only then
// does beginDepositOutside start the next, which depositRepay closes with 3. An entry moved
// between these would meet the device in another state.
std::vector<BenchCase> MakeRound() {
  const EncodableValue none;
  // The surface lines sit on dispenseCashOutside, the last of the four payouts, so one "take" and
  // one "stock 1:50" serve them all. A payout added after it would leave its effects standing
  // until the next round's lines run.
  return {
      {"listeners", "setEventsListener", none, "put DataEventEnabled b=1", {}},
      {"opening", "getPlatformVersion", none, "", {}},
      {"opening", "claimDevice", none, "call ClaimDevice l=10000", {}},
      {"opening", "openCashChanger", none,
       "call Open s=CashChanger|get Claimed|put DeviceEnabled b=1|put DataEventEnabled b=1|"
       "put FreezeEvents b=0",
       {}},
      {"inventory", "getCashBalance", none, "call ReadCashCounts &s= &b=0", {}},
      {"deposit", "startDeposit", none, "put DataEventEnabled b=1|call BeginDeposit", {}},
      {"deposit", "depositAmount", none, "call FixDeposit|get DepositAmount", {}},
      {"deposit", "endDeposit", With("end_deposit", EncodableValue(1)), "call EndDeposit l=1", {}},
      {"directIO", "beginDepositOutside", none, "call DirectIO l=27 &l=0 &s=", {}},
      {"deposit", "fixDeposit", none, "call FixDeposit", {}},
      {"deposit", "depositRepay", none, "call EndDeposit l=3", {}},
      {"dispense", "dispenseChange", With("dispense", EncodableValue(1)),
       "put CurrentExit l=1|call DispenseChange l=1", {}},
      {"dispense", "dispenseCash", With("cashCounts", EncodableValue("1:1")),
       "call DispenseCash s=1:1", {}},
      {"directIO", "dispenseChangeOutside", With("count", EncodableValue(1)),
       "put CurrentExit l=1|call DirectIO l=28 &l=1 &s=", {}},
      {"directIO", "dispenseCashOutside", With("cashInfo", EncodableValue("1:1")),
       "put CurrentExit l=1|call DirectIO l=29 &l=0 &s=1:1", {"take", "stock 1:50"}},
      {"status", "errorRestore", none, "call ClearInput", {}},
      {"status", "checkChangerStatus", none, "call CheckHealth l=1", {}},
      {"status", "changer_di_status", With("pData", EncodableValue(0)),
       "call DirectIO l=10 &l=0 &s=", {}},
      {"status", "supplyCounts", With("pData", EncodableValue(0)), "call DirectIO l=11 &l=0 &s=",
       {}},
      {"status", "countClear", none, "call DirectIO l=19 &l=0 &s=", {}},
  };
}

}  // namespace

const std::vector<BenchCase>& BenchRound() {
  // Built at the first call and kept until the program ends, so callers may hold pointers to its
  // entries, as MeasureHoldWithDelay does.
  static const std::vector<BenchCase> round = MakeRound();
  return round;
}

}  // namespace torvane_bench
