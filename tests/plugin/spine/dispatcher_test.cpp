// The dispatcher through the real plugin DLL: exact name matching, the replies of every method of
// the method catalogue without a control, and exactly one reply to every call that fails at the
// COM level or gets an argument of the wrong kind, after which the plugin goes on answering.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "app_engine.h"
#include "call_case.h"
#include "call_lines.h"
#include "fake_cash_changer.h"
#include "method_catalogue.h"
#include "one_reply.h"
#include "plugin_session.h"
#include "without_control_case.h"

namespace torvane_test {
namespace {

using engine_driver::MethodReply;
using flutter::EncodableValue;
using ::testing::IsEmpty;

// Expected in two places by the open row below, as the message of the status map reply and as a
// line on standard error, so both must carry the same text.
constexpr char kOpenFailed[] = "開局処理に失敗しました。接続状態を確認して下さい。";

// An HRESULT a control reports for a device fault (facility ITF).
const HRESULT kDeviceFault = static_cast<HRESULT>(0x80040155);
// Differs from kDeviceFault in its code part, so a plugin that answered with a fixed HRESULT would
// fail in one row or the other. The cast is needed because the literal is too large for a signed
// 32-bit value; as an HRESULT it is negative.
const HRESULT kOtherFault = static_cast<HRESULT>(0x8004D001);

// One session takes the whole list, so a refused name must also leave the plugin able to answer
// the next one. A fake control is present, which gives the empty call log its meaning: a name
// matched too loosely would have a control to reach.
TEST(Dispatcher, NamesOutsideTheTableAreNotImplementedAndTracedAsReceived) {
  struct Case {
    // Shown in the trace instead of the name, since an empty name, a stray blank or a NUL would be
    // hard to recognise in a failure message.
    const char* label;
    // A std::string and not a C string, because two of the names contain a NUL and their length
    // must travel with them.
    std::string name;
  };
  // The two NUL rows give their length, 12, explicitly: 11 letters and the NUL in the first, 5 + 1
  // + 6 in the second. Without it the constructor would stop at the NUL, and the first row would
  // become plain "claimDevice", a name the table does hold.
  const Case cases[] = {
      {"letter case", "OpenCashChanger"},
      {"letter case of a snake-case name", "Changer_di_status"},
      {"trailing blank", "claimDevice "},
      {"leading blank", " claimDevice"},
      {"empty name", ""},
      {"prefix", "open"},
      {"a table name continued", "getPlatformVersions"},
      {"embedded NUL after a table name", std::string("claimDevice\0", 12)},
      {"embedded NUL inside a table name", std::string("claim\0Device", 12)},
  };
  PluginSession session(ControlSetup::kFake);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const CallOutcome outcome = session.Call(c.name, Args({{"dispense", Int(1500)}}));
    EXPECT_EQ(outcome.reply, MethodReply::NotImplemented());
    // The expected line is joined from std::strings, so an embedded NUL stays in it: the trace
    // must show the name in full and not cut it at the NUL. Comparing the whole vector also rules
    // out a further line, such as the "called" line of a method that was entered after all.
    EXPECT_EQ(outcome.err_lines,
              (std::vector<std::string>{"TorvanePlugin::HandleMethodCall",
                                        "method_call.method_name() = " + c.name}));
    EXPECT_THAT(outcome.out_lines, IsEmpty());
    EXPECT_THAT(outcome.calls, IsEmpty());
  }
  // The empty name's line ends with the equals sign and a blank.
  EXPECT_EQ(session.Call("").err_lines,
            (std::vector<std::string>{"TorvanePlugin::HandleMethodCall",
                                      "method_call.method_name() = "}));
}

// The expected answers are put together first, from the catalogue and from the small table of
// methods that run without a control. Then one session without a control goes through the full
// list twice, once per form of arguments, so the second round also shows that the first left
// nothing behind that changes an answer.
TEST(Dispatcher, WithoutAControlEveryMethodAnswersItsOwnReplyOnceAndCallsNothing) {
  // The version text depends on the system the test runs on, so it is taken from a working session
  // and not written down here. The inner block destroys that session before the one without a
  // control is opened.
  MethodReply platform_version;
  {
    PluginSession with_control(ControlSetup::kFake);
    platform_version = with_control.Call(catalogue::kGetPlatformVersion).reply;
  }
  // Stops the test at once: if the call had failed with a control too, the comparison below would
  // match one failure against the other and pass.
  ASSERT_EQ(platform_version.kind, MethodReply::Kind::kSuccess);

  // The methods that need no control, with what each answers here and writes after the entry
  // lines; every other method answers as the catalogue says.
  struct Runs {
    MethodReply reply;
    std::vector<std::string> lines;
  };
  // Looked up by name for the methods the catalogue marks kRuns. The lines leave out the method's
  // "called" line, which is put in front further down where the catalogue gives one.
  const std::map<std::string, Runs> runs = {
      {catalogue::kSetEventsListener, {EmptyReply(), {"InitCashChangerEvents"}}},
      {catalogue::kRemoveEventsListener, {EmptyReply(), {}}},
      {catalogue::kGetPlatformVersion, {platform_version, {}}},
      // Neither form of arguments below holds its "enabled".
      {catalogue::kUseDeviceThread, {ErrorReply("param error"), {}}},
  };
  struct Case {
    const char* method;
    MethodReply reply;
    std::vector<std::string> lines;  // after the two entry lines
  };
  std::vector<Case> cases;
  for (const catalogue::Method& method : catalogue::Methods()) {
    // A method that needs the control gets its reply and lines from the catalogue helpers, so a
    // new one is covered here without a change to this test.
    if (method.without_control != catalogue::WithoutControl::kRuns) {
      cases.push_back({method.name, NotInitializedReply(method), NotInitializedLines(method)});
      continue;
    }
    const auto found = runs.find(method.name);
    if (found == runs.end()) {
      // Records the failure and moves on, so one missing entry does not hide the results of the
      // remaining methods.
      ADD_FAILURE() << "no reply given here for " << method.name << ", which needs no control";
      continue;
    }
    std::vector<std::string> lines = found->second.lines;
    // The "called" line comes before what the method itself writes. For kSetEventsListener this
    // gives the called line, then "InitCashChangerEvents". A null pointer means the method has no
    // such line, and nothing is inserted.
    if (method.called_line != nullptr) lines.insert(lines.begin(), method.called_line);
    cases.push_back({method.name, found->second.reply, lines});
  }
  // With no arguments, and with every argument that a method needing the control reads: the guard
  // comes before either.
  const EncodableValue argument_forms[] = {
      EncodableValue(),
      Args({{"dispense", Int(1500)},
            {"cashCounts", Text("10:1")},
            {"end_deposit", Int(1)},
            {"Bill", Int(1)},
            {"Coin", Int(0)},
            {"pData", Int(0)},
            {"count", Int(2)},
            {"cashInfo", Text("10:1")}}),
  };
  // From here to the end of the loop the test checks its own data: the second form must hold each
  // key that a method needing the control reads. A key added to the catalogue but not to the map
  // fails here by name.
  const auto* every_key = std::get_if<flutter::EncodableMap>(&argument_forms[1]);
  ASSERT_NE(every_key, nullptr);
  for (const catalogue::Method& method : catalogue::Methods()) {
    // The methods that run without a control are left out, so kUseDeviceThread may lack its
    // "enabled"; its expected param error depends on that.
    if (method.without_control == catalogue::WithoutControl::kRuns) continue;
    for (const catalogue::ArgumentKey& key : method.keys) {
      EXPECT_EQ(every_key->count(Text(key.key)), 1u) << method.name << " reads " << key.key;
    }
  }

  PluginSession session(ControlSetup::kAbsent);
  for (const EncodableValue& arguments : argument_forms) {
    SCOPED_TRACE(engine_driver::Describe(arguments));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.method);
      const CallOutcome outcome = session.Call(c.method, arguments);
      EXPECT_EQ(outcome.reply, c.reply);
      // CallLines gives the entry lines for the name, and the case's own lines follow. The
      // comparison is exact in both order and number, so a line written twice fails as well.
      std::vector<std::string> expected_lines = CallLines(c.method);
      expected_lines.insert(expected_lines.end(), c.lines.begin(), c.lines.end());
      EXPECT_EQ(outcome.err_lines, expected_lines);
      EXPECT_THAT(outcome.out_lines, IsEmpty());
    }
  }
}

// The two streams are compared as separate lists, so the order is checked within each stream but
// not between them. The result 0 from DirectIO shows up twice, in the "end" line and as the
// integer reply.
TEST(Dispatcher, OneCallWritesItsStandardOutputAndStandardErrorLinesInOrder) {
  PluginSession session(ControlSetup::kFake);
  const CallOutcome outcome = session.Call(catalogue::kStartSupply);
  EXPECT_EQ(outcome.reply, IntegerReply(0));
  EXPECT_EQ(outcome.err_lines,
            CallLines(catalogue::kStartSupply,
                      {"startSupply called 。。", "DirectIO CHAN_DI_SUPPLY start 。。 ",
                       "DirectIOMethod26start 。。", "DirectIOMethod26 end 。。 0"}));
  EXPECT_EQ(outcome.out_lines, DirectIOLines(26, 0, ""));
  EXPECT_EQ(outcome.calls, std::vector<std::string>{"DirectIO(26, 0, \"\")"});
}

// A failing call, and what it must give.
struct FailureCase {
  const char* label;
  const char* method;
  EncodableValue arguments;
  // May be left empty, as in the rows with a wrong argument, where the plugin must answer before
  // any control member is used.
  PluginSession::Script script;  // applied to the created fake just before the call
  MethodReply reply;
  std::vector<std::string> lines;  // standard error, after the two entry lines
  std::vector<std::string> out_lines;
  // In the order they reach the fake. A member that raises is still listed, because it was called;
  // a member whose name is refused is not, because the lookup fails before there is a call.
  std::vector<std::string> calls;
};

// Each case in a session of its own: the failing call gets exactly its reply, and a normal call
// right after it is answered normally.
void RunFailureCases(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh session per row, since a scripted failure stays in the fake and would leak into the
    // next row.
    PluginSession session(ControlSetup::kFake);
    RunCallCase(session, {c.method, c.arguments,
                          [&c](fake::FakeCashChanger& fake) {
                            // Prepares the follow-up call before the row's own script runs. The
                            // value 7 stands apart from the 0 that unscripted members give in
                            // these tests, so getting it back proves that the later call really
                            // reached the control.
                            fake.SetResult("FixDeposit", 7);
                            // Calling an empty std::function throws, so rows without a script have
                            // to be skipped here.
                            if (c.script) c.script(fake);
                          },
                          c.reply, c.calls, LineMatchers(CallLines(c.method), c.lines),
                          c.out_lines});

    // The follow-up runs in the same session and is compared in full. A late second answer, a
    // leftover line or a stray control call from the failed call would show up here.
    const CallOutcome next = session.Call(catalogue::kFixDeposit);
    ExpectOneReply(next);
    EXPECT_EQ(next.reply, IntegerReply(7));
    EXPECT_EQ(next.err_lines, CallLines(catalogue::kFixDeposit, {"fixDeposit called 。。"}));
    EXPECT_EQ(next.out_lines, std::vector<std::string>{"fixDeposit result: 7"});
    EXPECT_EQ(next.calls, std::vector<std::string>{"FixDeposit()"});
  }
}

TEST(Dispatcher, AComFailureGetsOneComErrorReplyAndThePluginGoesOn) {
  using Fake = fake::FakeCashChanger;
  // The rows vary where the failure strikes and how its description arrives; a description filled
  // in later must give the same reply as one given at once. A failure also ends the method: when
  // ReleaseDevice raises in closeCashChanger, the list of calls stops there and Close is not
  // reached.
  RunFailureCases({
      {"exception without description",
       catalogue::kClaimDevice,
       EncodableValue(),
       [](Fake& fake) { fake.FailMember("ClaimDevice", kDeviceFault); },
       ComErrorReply("ClaimDevice", kDeviceFault),
       {"claimDevice called 。。"},
       {},
       {"ClaimDevice(10000)"}},
      {"exception with a description",
       catalogue::kGetCashBalance,
       EncodableValue(),
       [](Fake& fake) { fake.FailMember("ReadCashCounts", kOtherFault, L"hopper jammed"); },
       ComErrorReply("ReadCashCounts", kOtherFault, "hopper jammed"),
       {"getCashBalance called 。。", "ReadCashCounts execute 。。"},
       {},
       {"ReadCashCounts(null, 0)"}},
      {"exception filled in later, with a description in Japanese",
       catalogue::kCloseCashChanger,
       EncodableValue(),
       [](Fake& fake) { fake.FailMember("ReleaseDevice", kDeviceFault, L"紙幣詰まり", true); },
       ComErrorReply("ReleaseDevice", kDeviceFault, "紙幣詰まり"),
       {"closeCashChanger called 。。"},
       {},
       {"DeviceEnabled=0", "ReleaseDevice()"}},
      {"exception filled in later, without a description",
       catalogue::kDepositRepay,
       EncodableValue(),
       [](Fake& fake) { fake.FailMember("EndDeposit", kOtherFault, L"", true); },
       ComErrorReply("EndDeposit", kOtherFault),
       {"depositRepay called .."},
       {},
       {"EndDeposit(3)"}},
      {"a property put that fails",
       catalogue::kStartDeposit,
       EncodableValue(),
       [](Fake& fake) { fake.FailMember("DataEventEnabled", E_ACCESSDENIED, L"not claimed"); },
       ComErrorReply("DataEventEnabled", E_ACCESSDENIED, "not claimed"),
       {"startDeposit called 。。"},
       {},
       {"DataEventEnabled=-1"}},
      {"a failure after 114, before the status map reply",
       catalogue::kDispenseChange,
       Args({{"dispense", Int(1500)}}),
       [](Fake& fake) {
         // The result 114 leads the method to read ResultCodeExtended before it answers. As that
         // read raises, no status map has been sent yet, and the COM error is the one reply.
         fake.SetResult("DispenseChange", 114);
         fake.FailMember("ResultCodeExtended", kDeviceFault);
       },
       ComErrorReply("ResultCodeExtended", kDeviceFault),
       {"dispenseChange called 。。", "DispenseChange result 。。 114"},
       {},
       {"CurrentExit=1", "DispenseChange(1500)", "ResultCodeExtended"}},
      {"unknown member name",
       catalogue::kClaimDevice,
       EncodableValue(),
       [](Fake& fake) { fake.RefuseName("ClaimDevice"); },
       ComErrorReply("ClaimDevice", DISP_E_UNKNOWNNAME),
       {"claimDevice called 。。"},
       {},
       {}},
      {"unknown member name of a later call",
       catalogue::kCloseCashChanger,
       EncodableValue(),
       [](Fake& fake) { fake.RefuseName("Close"); },
       ComErrorReply("Close", DISP_E_UNKNOWNNAME),
       {"closeCashChanger called 。。"},
       {},
       {"DeviceEnabled=0", "ReleaseDevice()"}},
  });
}

// DirectIOMethod receives the result object as a parameter, so its caller no longer holds it when
// something raises inside. If the failure went unanswered there, the result would be destroyed
// without a reply, which ExpectOneReply detects.
TEST(Dispatcher, AFailureInsideARoutineThatTookTheResultOverStillGetsOneReply) {
  using Fake = fake::FakeCashChanger;
  // The four standard output lines are expected even when the DirectIO name is refused and no call
  // is logged, so they are written before the lookup. The "end" line is missing whenever DirectIO
  // itself fails, and present when it returns 114.
  RunFailureCases({
      {"DirectIO raises inside DirectIOMethod",
       catalogue::kDispenseChangeOutside,
       Args({{"count", Int(3)}}),
       [](Fake& fake) { fake.FailMember("DirectIO", kDeviceFault, L"no coins"); },
       ComErrorReply("DirectIO", kDeviceFault, "no coins"),
       {"dispenseChangeOutside called 。。", "count : 3", "DirectIOMethod28start 。。"},
       DirectIOLines(28, 3, ""),
       {"CurrentExit=1", "DirectIO(28, 3, \"\")"}},
      {"the DirectIO name is unknown inside DirectIOMethod",
       catalogue::kStartSupply,
       EncodableValue(),
       [](Fake& fake) { fake.RefuseName("DirectIO"); },
       ComErrorReply("DirectIO", DISP_E_UNKNOWNNAME),
       {"startSupply called 。。", "DirectIO CHAN_DI_SUPPLY start 。。 ",
        "DirectIOMethod26start 。。"},
       DirectIOLines(26, 0, ""),
       {}},
      {"ResultCodeExtended raises after DirectIO gave 114",
       catalogue::kBeginCashReturn,
       EncodableValue(),
       [](Fake& fake) {
         // DirectIO succeeds as a call and merely returns 114, so the error reply has to name
         // ResultCodeExtended, the member that raised, and not DirectIO.
         fake.SetResult("DirectIO", 114);
         fake.FailMember("ResultCodeExtended", kOtherFault, L"offline");
       },
       ComErrorReply("ResultCodeExtended", kOtherFault, "offline"),
       {"beginCashReturn called 。。", "DirectIOMethod30start 。。",
        "DirectIOMethod30 end 。。 114"},
       DirectIOLines(30, 0, ""),
       {"DirectIO(30, 0, \"\")", "ResultCodeExtended"}},
      {"the second ResultCodeExtended read raises",
       catalogue::kCountClear,
       EncodableValue(),
       [](Fake& fake) {
         fake.SetResult("DirectIO", 114);
         fake.SetResult("ResultCodeExtended", 206);
         // Calls are counted from 0: DirectIO is 0, the first ResultCodeExtended read is 1 and
         // gives 206, the second is 2 and raises. FailMember would not do here, since it already
         // fails the first read, as in the row above.
         fake.FailCallAt(2, kDeviceFault);
       },
       ComErrorReply("ResultCodeExtended", kDeviceFault),
       {"countClear called 。。", "DirectIOMethod19start 。。", "DirectIOMethod19 end 。。 114"},
       DirectIOLines(19, 0, ""),
       {"DirectIO(19, 0, \"\")", "ResultCodeExtended", "ResultCodeExtended"}},
      {"the control read after a status map reply raises",
       catalogue::kOpenCashChanger,
       EncodableValue(),
       [](Fake& fake) {
         // Open returns 104, and the first OpenResult read gives 105, which is the status the
         // reply carries.
         fake.SetResult("Open", 104);
         fake.SetResult("OpenResult", 105);
         // Counted from 0 again: Open, OpenResult, then the OpenResult read that raises. By then
         // the status map has been sent, so a second reply would be wrong; the failure is expected
         // only as a line on standard error, with the HRESULT as a signed decimal, here
         // -2147221163.
         fake.FailCallAt(2, kDeviceFault);
       },
       StatusMapReply(105, Int(0), kOpenFailed),
       {"openCashChange called 。。", "Open result 。。 104", kOpenFailed,
        "Open 失败, OpenResult read after the reply failed: " +
            std::to_string(static_cast<long>(kDeviceFault))},
       {"IOPOSCashChanger_1_5 Open"},
       {"Open(\"CashChanger\")", "OpenResult", "OpenResult"}},
  });
}

// Kinds are matched strictly, with no conversion even where the value would fit, as with the int64
// 1500. Flutter's standard codec sends a Dart int as int32 where it fits and as int64 otherwise,
// so an amount beyond 32 bits arrives as the wrong kind and must be refused, not shortened.
TEST(Dispatcher, AnArgumentOfTheWrongKindGetsTheMethodsParamErrorReply) {
  const MethodReply status_map_param_error = StatusMapReply(-1, Int(0), "param error");
  // 2^32 + 1500: read as 1500 if it were truncated.
  const int64_t wide_1500 = (int64_t{1} << 32) + 1500;
  // The script and the list of calls are empty throughout: the refusal comes before the control is
  // touched. The number ending a line tells the checks apart; dispenseChange ends in 1 for a null
  // arguments pointer and in 3 for a value of the wrong kind.
  RunFailureCases({
      {"int64 for an int32 amount",
       catalogue::kDispenseChange,
       Args({{"dispense", Long(1500)}}),
       {},
       status_map_param_error,
       {"dispenseChange called 。。", "dispenseChange param error 。。3"},
       {},
       {}},
      {"int64 beyond int32 for an amount",
       catalogue::kDispenseChange,
       Args({{"dispense", Long(wide_1500)}}),
       {},
       status_map_param_error,
       {"dispenseChange called 。。", "dispenseChange param error 。。3"},
       {},
       {}},
      {"string for an amount",
       catalogue::kDispenseChange,
       Args({{"dispense", Text("1500")}}),
       {},
       status_map_param_error,
       {"dispenseChange called 。。", "dispenseChange param error 。。3"},
       {},
       {}},
      {"int64 for the deposit end",
       catalogue::kEndDeposit,
       Args({{"end_deposit", Long(1)}}),
       {},
       IntegerReply(-1),
       {"endDeposit called 。。", "endDeposit param error 。。2"},
       {},
       {}},
      {"int32 for the cash counts text",
       catalogue::kDispenseCash,
       Args({{"cashCounts", Int(10)}}),
       {},
       status_map_param_error,
       {"dispenseCash called 。。", "dispenseCash param error 。。2"},
       {},
       {}},
      {"string for the status read's data",
       catalogue::kChangerDiStatus,
       Args({{"pData", Text("0")}}),
       {},
       ErrorReply("param error"),
       {"changer_di_status called 。。", "changer_di_status param error 。。2"},
       {},
       {}},
      {"int64 for the supply counts' data",
       catalogue::kSupplyCounts,
       Args({{"pData", Long(0)}}),
       {},
       StatusMapReply(-1, Int(0), "getSupplyCounts param error 3"),
       {"getSupplyCounts called 。。", "getSupplyCounts param error 。。2"},
       {},
       {}},
      {"int64 for the bill switch",
       catalogue::kCollectAll,
       Args({{"Bill", Long(1)}, {"Coin", Int(0)}}),
       {},
       IntegerReply(-1),
       {"collectAll called 。。", "checkErrorCode param error 。。2"},
       {},
       {}},
      {"int64 for the outside count",
       catalogue::kDispenseChangeOutside,
       Args({{"count", Long(wide_1500)}}),
       {},
       IntegerReply(-1),
       {"dispenseChangeOutside called 。。", "dispenseChangeOutside param error 。。2"},
       {},
       {}},
      {"int32 for the outside cash text",
       catalogue::kDispenseCashOutside,
       Args({{"cashInfo", Int(1)}}),
       {},
       IntegerReply(-1),
       {"dispenseCashOutside called 。。", "dispenseCashOutside param error 。。2"},
       {},
       {}},
  });
}

}  // namespace
}  // namespace torvane_test
