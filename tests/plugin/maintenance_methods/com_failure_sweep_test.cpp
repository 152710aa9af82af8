// A COM-level failure at each control call of every method that uses the control (each method of
// the catalogue whose control failures reach its reply). Each method runs once down its longest
// path (some also down another path that matters) to learn its calls; then, for each of those
// calls in turn, a fresh call fails exactly there. The failed call gets one reply, the COM error
// naming the member that failed, and makes no further control call; a failure of a read made after
// the reply leaves the reply already sent. The next call of the same method is answered as if
// nothing had happened.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "method_catalogue.h"
#include "one_reply.h"
#include "plugin_session.h"

namespace torvane_test {
namespace {

using flutter::EncodableValue;

// Stands for "no index" in two places: as the default of after_reply and as the fail_at of a run
// that should not fail. Being the largest size_t, it makes "k >= path.after_reply" false for every
// real call index, so paths without a late read need no case of their own.
constexpr size_t kNone = std::numeric_limits<size_t>::max();

// One row of the sweep. The constructor lets a row leave out its last two values, which belong
// together: an index without its line would make the sweep expect a last error line holding
// nothing but the HRESULT.
struct SweptPath {
  SweptPath(const char* path_name, const char* method_name, EncodableValue method_arguments,
            PluginSession::Script path_script, std::vector<std::string> path_calls,
            size_t first_after_reply = kNone, std::string after_reply_text = "")
      : name(path_name),
        method(method_name),
        arguments(std::move(method_arguments)),
        script(std::move(path_script)),
        calls(std::move(path_calls)),
        after_reply(first_after_reply),
        after_reply_line(std::move(after_reply_text)) {}

  // This pointer and the next are kept without copying the text, so rows must pass string literals
  // or other text that outlives them.
  const char* name;
  const char* method;
  // Sent unchanged in the normal run, in each failing run and in each run after a failure.
  EncodableValue arguments;
  // Scripts the fake for the path; run again before every call, so that successive results
  // start over each time.
  PluginSession::Script script;
  // The calls of the path, as a check that the script takes it.
  std::vector<std::string> calls;
  // The index of the first call made after the reply was sent; kNone when there is none.
  size_t after_reply;
  // The line that reports a failed read after the reply, followed by the HRESULT.
  std::string after_reply_line;
};

// The member a logged call was made to: "DirectIO(26, 0, \"\")" -> "DirectIO",
// "CurrentExit=1" -> "CurrentExit".
std::string MemberOf(const std::string& call) { return call.substr(0, call.find_first_of("(=")); }

std::vector<SweptPath> Paths() {
  using fake::FakeCashChanger;
  const auto extended_twice = [](long result, long first, long second) {
    return [=](FakeCashChanger& control) {
      control.SetResult("DirectIO", result);
      control.SetResults("ResultCodeExtended", {first, second});
    };
  };
  return {
      {"open, claim, enable, DirectIO 18 failing with 114", catalogue::kOpenCashChanger,
       EncodableValue(),
       [](FakeCashChanger& control) {
         control.SetResult("Open", 0);
         control.SetResult("Claimed", 0);
         control.SetResult("ClaimDevice", 0);
         control.SetResult("DirectIO", 114);
         control.SetResult("ResultCodeExtended", 201);
       },
       {"Open(\"CashChanger\")", "Claimed", "ClaimDevice(6000)", "DeviceEnabled=-1",
        "DataEventEnabled=-1", "FreezeEvents=0", "DirectIO(18, 0, \"\")", "ResultCodeExtended"}},
      {"already open and claimed", catalogue::kOpenCashChanger, EncodableValue(),
       [](FakeCashChanger& control) {
         control.SetResult("Open", 106);
         control.SetResult("Claimed", -1);
       },
       {"Open(\"CashChanger\")", "Claimed", "DeviceEnabled=-1", "DataEventEnabled=-1",
        "FreezeEvents=0"}},
      {"open fails: OpenResult is read again after the reply", catalogue::kOpenCashChanger,
       EncodableValue(),
       [](FakeCashChanger& control) {
         control.SetResult("Open", 104);
         control.SetResult("OpenResult", 104);
       },
       {"Open(\"CashChanger\")", "OpenResult", "OpenResult"}, 2,
       "Open 失败, OpenResult read after the reply failed: "},
      {"claim", catalogue::kClaimDevice, EncodableValue(), {}, {"ClaimDevice(10000)"}},
      {"close fails", catalogue::kCloseCashChanger, EncodableValue(),
       [](FakeCashChanger& control) { control.SetResult("Close", 101); },
       {"DeviceEnabled=0", "ReleaseDevice()", "Close()"}},
      {"counts read fails with 114", catalogue::kGetCashBalance, EncodableValue(),
       [](FakeCashChanger& control) {
         control.SetResult("ReadCashCounts", 114);
         control.SetResult("ResultCodeExtended", 201);
       },
       {"ReadCashCounts(null, 0)", "ResultCodeExtended", "ResultCodeExtended"}},
      {"begin fails with 114", catalogue::kStartDeposit, EncodableValue(),
       [](FakeCashChanger& control) {
         control.SetResult("BeginDeposit", 114);
         control.SetResult("ResultCodeExtended", 201);
       },
       {"DataEventEnabled=-1", "BeginDeposit()", "ResultCodeExtended"}},
      {"fixed, amount read", catalogue::kDepositAmount, EncodableValue(),
       [](FakeCashChanger& control) { control.SetResult("DepositAmount", 1500); },
       {"FixDeposit()", "DepositAmount"}},
      {"fix", catalogue::kFixDeposit, EncodableValue(), {}, {"FixDeposit()"}},
      {"end fails", catalogue::kEndDeposit, Args({{"end_deposit", Int(1)}}),
       [](FakeCashChanger& control) {
         control.SetResult("EndDeposit", 114);
         control.SetResult("ResultCodeExtended", 201);
       },
       {"EndDeposit(1)", "ResultCodeExtended"}},
      {"dispense fails with 114", catalogue::kDispenseChange, Args({{"dispense", Int(1500)}}),
       [](FakeCashChanger& control) {
         control.SetResult("DispenseChange", 114);
         control.SetResult("ResultCodeExtended", 201);
       },
       {"CurrentExit=1", "DispenseChange(1500)", "ResultCodeExtended"}},
      {"repay fails", catalogue::kDepositRepay, EncodableValue(),
       [](FakeCashChanger& control) {
         control.SetResult("EndDeposit", 114);
         control.SetResult("ResultCodeExtended", 201);
       },
       {"EndDeposit(3)", "ResultCodeExtended"}},
      {"clear fails, extended read twice", catalogue::kErrorRestore, EncodableValue(),
       [](FakeCashChanger& control) {
         control.SetResult("ClearInput", 114);
         control.SetResults("ResultCodeExtended", {201, 207});
       },
       {"ClearInput()", "ResultCodeExtended", "ResultCodeExtended"}},
      {"collect fails with 114 and a set error", catalogue::kCollectAll,
       Args({{"Bill", Int(1)}, {"Coin", Int(0)}}),
       [](FakeCashChanger& control) {
         control.SetResult("ResultCode", 114);
         control.SetResult("ResultCodeExtended", 206);
       },
       {"DirectIO(9, 458755, \"\")", "ResultCode", "ResultCodeExtended", "ResultCode"}},
      {"health check", catalogue::kCheckChangerStatus, EncodableValue(), {}, {"CheckHealth(1)"}},
      {"status text", catalogue::kChangerDiStatus, Args({{"pData", Int(0)}}),
       [](FakeCashChanger& control) {
         control.SetDirectIOOut(10, std::nullopt, std::wstring(L"READY"));
       },
       {"DirectIO(10, 0, \"\")"}},
      {"supply start fails with a set error", catalogue::kStartSupply, EncodableValue(),
       extended_twice(114, 206, 206), {"DirectIO(26, 0, \"\")", "ResultCodeExtended",
                                       "ResultCodeExtended"}},
      {"supply counts text", catalogue::kSupplyCounts, Args({{"pData", Int(0)}}),
       [](FakeCashChanger& control) {
         control.SetDirectIOOut(11, std::nullopt, std::wstring(L"1:10"));
       },
       {"DirectIO(11, 0, \"\")"}},
      {"count clear fails", catalogue::kCountClear, EncodableValue(), extended_twice(114, 203, 203),
       {"DirectIO(19, 0, \"\")", "ResultCodeExtended", "ResultCodeExtended"}},
      {"reset fails", catalogue::kReset, EncodableValue(), extended_twice(114, 215, 215),
       {"DirectIO(1, 0, \"\")", "ResultCodeExtended", "ResultCodeExtended"}},
      {"outside deposit fails", catalogue::kBeginDepositOutside, EncodableValue(),
       extended_twice(114, 203, 303),
       {"DirectIO(27, 0, \"\")", "ResultCodeExtended", "ResultCodeExtended"}},
      {"outside cash fails", catalogue::kDispenseCashOutside, Args({{"cashInfo", Text("1000:1")}}),
       extended_twice(114, 207, 207),
       {"CurrentExit=1", "DirectIO(29, 0, \"1000:1\")", "ResultCodeExtended",
        "ResultCodeExtended"}},
      {"outside change fails", catalogue::kDispenseChangeOutside, Args({{"count", Int(3)}}),
       extended_twice(114, 206, 206),
       {"CurrentExit=1", "DirectIO(28, 3, \"\")", "ResultCodeExtended", "ResultCodeExtended"}},
      {"cash return fails", catalogue::kBeginCashReturn, EncodableValue(),
       extended_twice(114, 203, 203),
       {"DirectIO(30, 0, \"\")", "ResultCodeExtended", "ResultCodeExtended"}},
      {"dispense cash fails with 114", catalogue::kDispenseCash,
       Args({{"cashCounts", Text("1000:1")}}),
       [](FakeCashChanger& control) {
         control.SetResult("DispenseCash", 114);
         control.SetResult("ResultCodeExtended", 201);
       },
       {"DispenseCash(\"1000:1\")", "ResultCodeExtended"}},
      {"closed, asking for the thread it is on", catalogue::kUseDeviceThread,
       Args({{"enabled", EncodableValue(false)}}),
       [](FakeCashChanger& control) { control.SetResult("State", 1); }, {"State"}},
  };
}

// Runs one call of the path on a session that may already have served others. The script goes
// first and the failure is armed just before the call; fail_at counts from the start of that call,
// not from the start of the session.
CallOutcome RunPath(PluginSession& session, const SweptPath& path, size_t fail_at) {
  // Rows such as "claim" pass an empty script and run on the fake's defaults.
  if (path.script) path.script(session.control());
  if (fail_at != kNone) session.control().FailCallAt(fail_at, E_FAIL, L"boom");
  return session.Call(path.method, path.arguments);
}

TEST(ComFailureSweep, EveryControlCallOfEveryMethod) {
  const std::vector<SweptPath> paths = Paths();
  // A path for every method of the catalogue whose control failures reach its reply.
  for (const catalogue::Method& method : catalogue::Methods()) {
    if (!method.com_errors) continue;
    bool swept = false;
    for (const SweptPath& path : paths) swept = swept || method.name == std::string(path.method);
    EXPECT_TRUE(swept) << "no path here for " << method.name;
  }
  for (const SweptPath& path : paths) {
    SCOPED_TRACE(std::string(path.method) + ": " + path.name);
    PluginSession session;
    const CallOutcome normal = RunPath(session, path, kNone);
    ASSERT_EQ(normal.calls, path.calls) << "the script does not take the path";
    ASSERT_NE(normal.reply.error_code, "com_error");
    ExpectOneReply(normal);

    for (size_t k = 0; k < normal.calls.size(); ++k) {
      SCOPED_TRACE("failing call " + std::to_string(k) + ": " + normal.calls[k]);
      const CallOutcome failed = RunPath(session, path, k);
      ExpectOneReply(failed);
      const std::vector<std::string> made(normal.calls.begin(),
                                          normal.calls.begin() + static_cast<long>(k) + 1);
      EXPECT_EQ(failed.calls, made);
      if (k >= path.after_reply) {
        EXPECT_EQ(failed.reply, normal.reply);
        ASSERT_FALSE(failed.err_lines.empty());
        EXPECT_EQ(failed.err_lines.back(),
                  path.after_reply_line + std::to_string(static_cast<long>(E_FAIL)));
      } else {
        EXPECT_EQ(failed.reply, ComErrorReply(MemberOf(normal.calls[k]), E_FAIL, "boom"));
      }

      const CallOutcome again = RunPath(session, path, kNone);
      ExpectOneReply(again);
      EXPECT_EQ(again.reply, normal.reply);
      EXPECT_EQ(again.calls, normal.calls);
      EXPECT_EQ(again.out_lines, normal.out_lines);
      EXPECT_EQ(again.err_lines.size(), normal.err_lines.size());
    }
  }
}

// A deferred exception (the control fills its EXCEPINFO only when asked) and a failure that
// carries no description are answered the same way, at a call inside DirectIOMethod and at one
// outside it.
TEST(ComFailureSweep, DeferredAndUndescribedFailures) {
  struct Case {
    const char* method;
    EncodableValue arguments;
    size_t fail_at;
    const char* member;
  };
  const std::vector<Case> cases = {
      {catalogue::kReset, EncodableValue(), 0, "DirectIO"},
      {catalogue::kDispenseChangeOutside, Args({{"count", Int(3)}}), 0, "CurrentExit"},
      {catalogue::kChangerDiStatus, Args({{"pData", Int(0)}}), 0, "DirectIO"},
      {catalogue::kErrorRestore, EncodableValue(), 0, "ClearInput"},
  };
  for (const Case& c : cases) {
    for (const bool deferred : {false, true}) {
      for (const wchar_t* description : {L"", L"device gone"}) {
        SCOPED_TRACE(std::string(c.method) + (deferred ? " deferred" : " immediate"));
        PluginSession session;
        session.control().FailCallAt(c.fail_at, E_UNEXPECTED, description, deferred);
        const CallOutcome failed = session.Call(c.method, c.arguments);
        ExpectOneReply(failed);
        EXPECT_EQ(failed.reply,
                  ComErrorReply(c.member, E_UNEXPECTED, *description ? "device gone" : ""));
        EXPECT_EQ(failed.calls.size(), c.fail_at + 1);
      }
    }
  }
}

}  // namespace
}  // namespace torvane_test
