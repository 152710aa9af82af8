// The fault sweep: every method of the channel, through the plugin DLL in our engine against the
// simulated cash changer, with each control member it calls failing once — with each OPOS result
// it may meet, and at the COM level in both forms the simulator offers — gets exactly one reply,
// the one the README's method reference gives for that failure; and the device is usable
// afterwards: a normal call of the same method then succeeds. The cases come from two tables, the
// methods (arguments, the state each needs, its normal reply, the members it calls and the rule of
// its replies) and the failures; the seed gives their order.
//
//   fault_sweep_test [--count ROUNDS] [--seed S]     (default: 1 round)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "device_session.h"
#include "figures.h"
#include "method_catalogue.h"
#include "private_memory.h"
#include "random.h"
#include "reply_checks.h"
#include "run_options.h"
#include "till_session.h"
#include "trace_file.h"
#include "trace_watch.h"
#include "watchdog.h"

namespace sim_run {
namespace {

using torvane_test::Watchdog;

using end_to_end::Args;
using end_to_end::Integer;
using end_to_end::StatusMap;
using end_to_end::Text;
using engine_driver::MethodReply;
using flutter::EncodableValue;

constexpr long kExtended = 114;
constexpr char kOpenFailed[] = "開局処理に失敗しました。接続状態を確認して下さい。";
constexpr char kClaimFailed[] = "ClaimDevice 失败";
constexpr char kAlreadyClaimed[] = "设备已被声明，设置属性";
constexpr char kNoSupply[] = "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0";
constexpr char kStatusText[] = "device=ok full=ok deposit=end supply=off exit=empty cashbox=in";
constexpr char kCashCounts[] = "10:3,100:1;";

// ---------------------------------------------------------------------------------------------
// The failures.

struct Failure {
  enum class Kind { kOpos, kComException, kComDirect };
  Kind kind = Kind::kOpos;
  long code = 0;
  long extended = 0;
  long hresult = 0;
};

// The OPOS results a member may answer: the state errors, no service or no such device (as an
// open meets them), a failure, a time-out, and 114 with each extended code the methods tell
// apart, one of the device's own (1001) and 0, which a failure must never read as.
std::vector<Failure> OposFailures() {
  std::vector<Failure> failures;
  for (long code : {101L, 103L, 104L, 105L, 106L, 109L, 111L, 112L}) {
    failures.push_back({Failure::Kind::kOpos, code, 0, 0});
  }
  for (long extended : {0L, 201L, 204L, 206L, 207L, 215L, 225L, 1001L}) {
    failures.push_back({Failure::Kind::kOpos, kExtended, extended, 0});
  }
  return failures;
}

// A COM failure in each form: DISP_E_EXCEPTION with the HRESULT in the EXCEPINFO, and the HRESULT
// returned by Invoke itself with an error object.
const Failure kComException = {Failure::Kind::kComException, 0, 0, static_cast<long>(0x80004005)};
const Failure kComDirect = {Failure::Kind::kComDirect, 0, 0, static_cast<long>(0x80070015)};

std::string ArmLine(const std::string& member, const Failure& failure) {
  char hresult[16];
  std::snprintf(hresult, sizeof(hresult), "0x%08lX", static_cast<unsigned long>(failure.hresult));
  switch (failure.kind) {
    case Failure::Kind::kOpos:
      return "fail " + member + " " + std::to_string(failure.code) + " " +
             std::to_string(failure.extended);
    case Failure::Kind::kComException:
      return "fail " + member + " com " + hresult;
    case Failure::Kind::kComDirect:
      return "fail " + member + " com " + hresult + " direct";
  }
  return std::string();
}

std::string FailureText(const std::string& member, const Failure& failure) {
  return ArmLine(member, failure).substr(5);
}

// The reply to a COM failure of `member`, as the method reference gives it.
MethodReply ComError(const std::string& member, long hresult) {
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(hresult));
  return MethodReply::Error("com_error",
                            member + " failed: " + code + " Simulated failure of " + member,
                            EncodableValue(static_cast<int32_t>(hresult)));
}

// ---------------------------------------------------------------------------------------------
// The rules by which the method reference turns a failed result into a reply.

// The code of a failed call, with 114 replaced by the extended code, and a failure never 0.
long Extended(long code, long extended) {
  if (code != kExtended) return code;
  return extended != 0 ? extended : code;
}

// The reported code, unless it is 0: then the failed call's own.
long Reported(long reported, long code) { return reported != 0 ? reported : code; }

// Each rule gives the reply when `member` answered `code` (`extended` with it) and every other
// member answered as the simulator does. Members whose result the method does not read (a put, a
// release before a close) leave the normal reply.
struct Answered {
  const std::string& member;
  long code;
  long extended;
  const MethodReply& normal;
};
using Rule = MethodReply (*)(const Answered& a);

MethodReply OpenRule(const Answered& a) {
  if (a.member == "Open") {
    // 106 counts as opened; the control is still closed, so the claim finds it closed. Any other
    // code is an open that failed, answered with OpenResult: an injected result leaves it as the
    // last real open left it, and every case begins with a real open of a closed control (0).
    if (a.code == 106) return StatusMap(101, EncodableValue(0), kClaimFailed);
    return StatusMap(0, EncodableValue(0), kOpenFailed);
  }
  if (a.member == "ClaimDevice") return StatusMap(a.code, EncodableValue(0), kClaimFailed);
  // DirectIO 18's code, or for 114 the extended code as the control reports it, 0 included.
  if (a.member == "DirectIO") {
    return StatusMap(a.code == kExtended ? a.extended : a.code, EncodableValue(0), "success");
  }
  return a.normal;
}

// openCashChanger on a device that is open and claimed already: the open answers 106, which
// counts as opened, and the device is only enabled again.
MethodReply OpenClaimedRule(const Answered& a) {
  if (a.member == "Open" && a.code != 106) return StatusMap(0, EncodableValue(0), kOpenFailed);
  return a.normal;
}

MethodReply ResultCodeRule(const Answered& a) {
  if (a.member == "ClaimDevice" || a.member == "Close" || a.member == "FixDeposit" ||
      a.member == "CheckHealth") {
    return Integer(a.code);
  }
  return a.normal;
}

MethodReply EndRule(const Answered& a) {
  return a.member == "EndDeposit" ? Integer(Reported(a.extended, a.code)) : a.normal;
}

MethodReply StartDepositRule(const Answered& a) {
  if (a.member != "BeginDeposit") return a.normal;
  return StatusMap(Extended(a.code, a.extended), EncodableValue(0), "failured");
}

MethodReply DepositAmountRule(const Answered& a) {
  return a.member == "FixDeposit" ? Integer(-1) : a.normal;
}

MethodReply DispenseChangeRule(const Answered& a) {
  if (a.member != "DispenseChange") return a.normal;
  return StatusMap(Extended(a.code, a.extended), EncodableValue(630), "failured");
}

MethodReply DispenseCashRule(const Answered& a) {
  return StatusMap(Extended(a.code, a.extended), EncodableValue(kCashCounts), "failured");
}

MethodReply CashBalanceRule(const Answered& a) {
  if (a.code == kExtended) {
    return StatusMap(Extended(a.code, a.extended), EncodableValue(0), "failured");
  }
  return StatusMap(a.code, EncodableValue(0),
                   "ReadCashCounts failed with code: " + std::to_string(a.code));
}

// The reply comes from ResultCode, which the failed DirectIO set: 201 and 204 as they are, any
// other code (114 with another extended code included) as the result itself.
MethodReply CollectRule(const Answered& a) {
  if (a.code == kExtended && (a.extended == 201 || a.extended == 204)) return Integer(a.extended);
  return Integer(a.code);
}

MethodReply StatusReadRule(const Answered&) {
  return MethodReply::Error("Cash Changer Status no response");
}

MethodReply SupplyCountsRule(const Answered& a) {
  return StatusMap(a.code, EncodableValue(0), "failured");
}

// The DirectIO reply: the result, or for 114 the extended code.
MethodReply DirectIORule(const Answered& a) {
  return a.member == "DirectIO" ? Integer(Extended(a.code, a.extended)) : a.normal;
}

MethodReply ErrorRestoreRule(const Answered& a) {
  if (a.extended == 225) return Integer(225);
  return Integer(Reported(a.extended, a.code));
}

MethodReply NormalRule(const Answered& a) { return a.normal; }

// ---------------------------------------------------------------------------------------------
// The methods.

enum class Use {
  kMethod,  // a method: it answers a result code
  kPut,     // a property put: it sets ResultCode
  kRead,    // a property read: it can fail at the COM level only
};

struct MemberUse {
  const char* member;
  Use use;
};

// A member the method reads only after another one failed: `member` fails at the COM level
// while `after` answers 114 with `extended`.
struct ReadAfterFailure {
  const char* member;
  const char* after;
  long code;
  long extended;
};

struct MethodRow {
  const char* method;
  EncodableValue arguments;
  // Steps to the state the method needs, after the device is reset and opened: a method name to
  // call without arguments, or "sim LINE".
  std::vector<std::string> setup;
  MethodReply normal;
  // The members of the method's normal path, in the order it calls them.
  std::vector<MemberUse> members;
  std::vector<ReadAfterFailure> after_failures;
  Rule rule;
  // A member whose COM failure the method traces and answers as if it had not happened.
  const char* traced_only = nullptr;
};

// Every method that calls the control; getPlatformVersion and removeEventsListener call none of
// its members, so no failure of the control can reach them.
std::vector<MethodRow> Methods() {
  const MethodReply ok = Integer(0);
  const auto rce_after = [](const char* after) {
    return std::vector<ReadAfterFailure>{{"ResultCodeExtended", after, kExtended, 201}};
  };
  return {
      {catalogue::kOpenCashChanger, EncodableValue(), {catalogue::kCloseCashChanger},
       StatusMap(0, EncodableValue(0), "success"),
       {{"Open", Use::kMethod}, {"Claimed", Use::kRead}, {"ClaimDevice", Use::kMethod},
        {"DeviceEnabled", Use::kPut}, {"DataEventEnabled", Use::kPut},
        {"FreezeEvents", Use::kPut}, {"DirectIO", Use::kMethod}},
       {{"OpenResult", "Open", 109, 0}, {"ResultCodeExtended", "DirectIO", kExtended, 201}},
       &OpenRule},
      {catalogue::kOpenCashChanger, EncodableValue(), {},
       StatusMap(0, EncodableValue(0), kAlreadyClaimed),
       {{"Open", Use::kMethod}, {"Claimed", Use::kRead}, {"DeviceEnabled", Use::kPut},
        {"DataEventEnabled", Use::kPut}, {"FreezeEvents", Use::kPut}},
       {{"OpenResult", "Open", 109, 0}}, &OpenClaimedRule},
      {catalogue::kClaimDevice, EncodableValue(), {}, ok, {{"ClaimDevice", Use::kMethod}}, {},
       &ResultCodeRule},
      {catalogue::kCloseCashChanger, EncodableValue(), {}, ok,
       {{"DeviceEnabled", Use::kPut}, {"ReleaseDevice", Use::kMethod}, {"Close", Use::kMethod}},
       {}, &ResultCodeRule},
      {catalogue::kStartDeposit, EncodableValue(), {}, StatusMap(0, EncodableValue(0), "success"),
       {{"DataEventEnabled", Use::kPut}, {"BeginDeposit", Use::kMethod}},
       rce_after("BeginDeposit"), &StartDepositRule},
      {catalogue::kDepositAmount, EncodableValue(), {catalogue::kStartDeposit, "sim insert 1000:1"},
       Integer(1000), {{"FixDeposit", Use::kMethod}, {"DepositAmount", Use::kRead}}, {},
       &DepositAmountRule},
      {catalogue::kFixDeposit, EncodableValue(), {catalogue::kStartDeposit}, ok,
       {{"FixDeposit", Use::kMethod}}, {}, &ResultCodeRule},
      {catalogue::kEndDeposit, Args({{"end_deposit", EncodableValue(1)}}),
       {catalogue::kStartDeposit, catalogue::kFixDeposit}, ok, {{"EndDeposit", Use::kMethod}},
       rce_after("EndDeposit"), &EndRule},
      {catalogue::kDepositRepay, EncodableValue(), {catalogue::kStartDeposit, catalogue::kFixDeposit},
       ok, {{"EndDeposit", Use::kMethod}}, rce_after("EndDeposit"), &EndRule},
      {catalogue::kDispenseChange, Args({{"dispense", EncodableValue(630)}}), {},
       StatusMap(0, EncodableValue(630), "success"),
       {{"CurrentExit", Use::kPut}, {"DispenseChange", Use::kMethod}},
       rce_after("DispenseChange"), &DispenseChangeRule},
      {catalogue::kDispenseCash, Args({{"cashCounts", EncodableValue(kCashCounts)}}), {},
       StatusMap(0, EncodableValue(kCashCounts), "Success"), {{"DispenseCash", Use::kMethod}},
       rce_after("DispenseCash"), &DispenseCashRule},
      {catalogue::kGetCashBalance, EncodableValue(), {},
       StatusMap(0, EncodableValue(kFloatBalance), "success"),
       {{"ReadCashCounts", Use::kMethod}}, rce_after("ReadCashCounts"), &CashBalanceRule},
      {catalogue::kCollectAll, Args({{"Bill", EncodableValue(0)}, {"Coin", EncodableValue(1)}}), {},
       ok,
       {{"DirectIO", Use::kMethod}, {"ResultCode", Use::kRead}}, rce_after("DirectIO"),
       &CollectRule},
      {catalogue::kCheckChangerStatus, EncodableValue(), {}, ok, {{"CheckHealth", Use::kMethod}},
       {}, &ResultCodeRule},
      {catalogue::kChangerDiStatus, Args({{"pData", EncodableValue(0)}}), {}, Text(kStatusText),
       {{"DirectIO", Use::kMethod}}, {}, &StatusReadRule},
      {catalogue::kSupplyCounts, Args({{"pData", EncodableValue(0)}}), {},
       StatusMap(0, EncodableValue(kNoSupply), "success"), {{"DirectIO", Use::kMethod}}, {},
       &SupplyCountsRule},
      {catalogue::kStartSupply, EncodableValue(), {}, ok, {{"DirectIO", Use::kMethod}},
       rce_after("DirectIO"), &DirectIORule},
      {catalogue::kCountClear, EncodableValue(), {}, ok, {{"DirectIO", Use::kMethod}},
       rce_after("DirectIO"), &DirectIORule},
      {catalogue::kReset, EncodableValue(), {}, ok, {{"DirectIO", Use::kMethod}},
       rce_after("DirectIO"), &DirectIORule},
      {catalogue::kErrorRestore, EncodableValue(), {}, ok, {{"ClearInput", Use::kMethod}},
       rce_after("ClearInput"), &ErrorRestoreRule},
      {catalogue::kBeginDepositOutside, EncodableValue(), {}, ok, {{"DirectIO", Use::kMethod}},
       rce_after("DirectIO"), &DirectIORule},
      {catalogue::kDispenseChangeOutside, Args({{"count", EncodableValue(1500)}}), {}, ok,
       {{"CurrentExit", Use::kPut}, {"DirectIO", Use::kMethod}}, rce_after("DirectIO"),
       &DirectIORule},
      {catalogue::kDispenseCashOutside, Args({{"cashInfo", EncodableValue("10:3;2000:1")}}), {}, ok,
       {{"CurrentExit", Use::kPut}, {"DirectIO", Use::kMethod}}, rce_after("DirectIO"),
       &DirectIORule},
      {catalogue::kBeginCashReturn, EncodableValue(), {catalogue::kBeginDepositOutside}, ok,
       {{"DirectIO", Use::kMethod}}, rce_after("DirectIO"), &DirectIORule},
      {catalogue::kSetEventsListener, EncodableValue(), {}, MethodReply::Success(),
       {{"DataEventEnabled", Use::kPut}}, {}, &NormalRule, "DataEventEnabled"},
  };
}

// ---------------------------------------------------------------------------------------------
// The cases.

struct Case {
  const MethodRow* row;
  std::string member;
  Failure failure;
  // The failure of another member that leads to `member` (for a member read after a failure).
  const ReadAfterFailure* after = nullptr;
};

std::vector<Case> Cases(const std::vector<MethodRow>& rows) {
  std::vector<Case> cases;
  for (const MethodRow& row : rows) {
    for (const MemberUse& use : row.members) {
      if (use.use != Use::kRead) {
        for (const Failure& failure : OposFailures()) cases.push_back({&row, use.member, failure});
      }
      cases.push_back({&row, use.member, kComException});
      cases.push_back({&row, use.member, kComDirect});
    }
    for (const ReadAfterFailure& after : row.after_failures) {
      cases.push_back({&row, after.member, kComException, &after});
      cases.push_back({&row, after.member, kComDirect, &after});
    }
  }
  return cases;
}

MethodReply Expected(const Case& c) {
  if (c.failure.kind != Failure::Kind::kOpos) {
    if (c.row->traced_only != nullptr && c.member == c.row->traced_only) return c.row->normal;
    return ComError(c.member, c.failure.hresult);
  }
  return c.row->rule(Answered{c.member, c.failure.code, c.failure.extended, c.row->normal});
}

class Sweep {
 public:
  Sweep(DeviceSession& session, run_support::TraceFile& trace, Figures& figures)
      : session_(session), trace_(trace, figures), figures_(figures) {}

  void Run(const Case& c) {
    const Failure before =
        c.after != nullptr
            ? Failure{Failure::Kind::kOpos, c.after->code, c.after->extended, 0}
            : Failure{};
    const std::string name =
        std::string(c.row->method) + " with " +
        (c.after != nullptr ? FailureText(c.after->after, before) + " then " : std::string()) +
        FailureText(c.member, c.failure);
    if (!Prepare(*c.row, name)) return;
    figures_.Check(session_.Sim("calls clear")["status"] == 0, name + ": calls clear refused");
    if (c.after != nullptr) Arm(name, ArmLine(c.after->after, before));
    Arm(name, ArmLine(c.member, c.failure));
    CheckCall(*c.row, Expected(c), name);
    // The failure was met: the member was called (and so its one armed failure used up).
    CheckCalled(c.member, name);
    if (c.after != nullptr) CheckCalled(c.after->after, name);
    // Usable afterwards: from the state the method needs, a normal call succeeds.
    if (!Prepare(*c.row, name + ", afterwards")) return;
    CheckCall(*c.row, c.row->normal, name + ", then a normal call");
  }

  uint64_t events() const { return events_; }
  uint64_t trace_lines() const { return trace_.lines(); }

 private:
  // The device reset, closed and opened again, then the method's own setup; the events these
  // cause delivered. (closeCashChanger closes from any state; its reply is not the point here.)
  bool Prepare(const MethodRow& row, const std::string& name) {
    bool ok = figures_.Check(session_.Sim("reset")["status"] == 0, name + ": sim reset refused");
    session_.Call(catalogue::kCloseCashChanger);
    const MethodReply open = session_.Call(catalogue::kOpenCashChanger);
    ok = figures_.Check(OpenedReply(open), name + ": the device could not be opened: " +
                                          engine_driver::Describe(open)) &&
         ok;
    for (const std::string& step : row.setup) {
      if (step.rfind("sim ", 0) == 0) {
        ok = figures_.Check(session_.Sim(step.substr(4))["status"] == 0,
                            name + ": setup '" + step + "' refused") &&
             ok;
        continue;
      }
      const MethodReply reply = session_.Call(step);
      ok = figures_.Check(reply.kind == MethodReply::Kind::kSuccess,
                          name + ": setup " + step + " " + engine_driver::Describe(reply)) &&
           ok;
    }
    Settle(name);
    return ok;
  }

  void CheckCalled(const std::string& member, const std::string& name) {
    const nlohmann::json calls = session_.Sim("calls");
    const auto counts = calls.find("calls");
    const bool called = counts != calls.end() && counts->contains(member) &&
                        (*counts)[member].get<uint64_t>() > 0;
    figures_.Check(called, name + ": " + member + " was never called, so its failure was not met");
  }

  void Arm(const std::string& name, const std::string& line) {
    figures_.Check(session_.Sim(line)["status"] == 0, name + ": '" + line + "' refused");
  }

  void CheckCall(const MethodRow& row, const MethodReply& expected, const std::string& name) {
    const MethodReply reply = session_.Call(row.method, row.arguments);
    const std::string wrong = CompareReply(reply, expected);
    figures_.Check(wrong.empty(), name + ": " + wrong);
    Settle(name);
  }

  // Delivers the events waiting, and checks what the call and the events wrote and sent.
  void Settle(const std::string& name) {
    engine_driver::AppEngine::PumpMessages();
    for (const SentEvent& event : session_.TakeEvents()) {
      ++events_;
      figures_.Check(event.well_formed && event.thread == ::GetCurrentThreadId(),
                     name + ": a sent message that is not an event of the platform thread: " +
                         event.method);
    }
    trace_.Look(name);
  }

  DeviceSession& session_;
  TraceWatch trace_;
  Figures& figures_;
  uint64_t events_ = 0;
};

TEST(FaultSweep, EveryFailureOfEveryMemberGetsItsOneReplyAndTheDeviceStaysUsable) {
  const run_support::RunOptions options = run_support::ReadRunOptions(1);
  Figures figures("fault_sweep", options);
  const std::vector<MethodRow> rows = Methods();
  std::vector<Case> cases = Cases(rows);
  run_support::Random random(options.seed);
  {
    run_support::TraceFile trace(L"fault_sweep.trace");
    Watchdog watchdog("the fault sweep", 900, trace.console());
    DeviceSession session;
    figures.Check(session.ready(), "the simulator or the plugin did not start");
    Sweep sweep(session, trace, figures);
    const size_t memory_before = torvane_test::CommittedPrivateBytes();
    uint64_t run = 0;
    for (uint64_t round = 0; round < options.count && session.ready(); ++round) {
      random.Shuffle(cases);
      for (const Case& c : cases) {
        sweep.Run(c);
        ++run;
      }
    }
    const size_t memory_after = torvane_test::CommittedPrivateBytes();
    figures.SetCases(run);
    figures.Set("method_rows", rows.size());
    figures.Set("path", "same_thread");
    figures.Set("events", sweep.events());
    figures.Set("trace_lines", sweep.trace_lines());
    figures.Set("memory_before", Kib(memory_before));
    figures.Set("memory_after", Kib(memory_after));
  }
  figures.Report();
}

}  // namespace
}  // namespace sim_run
