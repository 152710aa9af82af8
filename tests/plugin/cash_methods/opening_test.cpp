// "openCashChanger", "claimDevice" and "closeCashChanger" against the fake control: what each
// calls on the control in every outcome, what it answers, and what it traces.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "method_case.h"
#include "plugin_session.h"

namespace torvane_test {
namespace {

using fake::FakeCashChanger;
using flutter::EncodableValue;

// Serves two failures: when Open fails it is both the reply's message and a trace line, but when
// ClaimDevice fails it is only traced and the reply says "ClaimDevice 失败" instead.
const char kOpenFailed[] = "開局処理に失敗しました。接続状態を確認して下さい。";
const char kAlreadyClaimed[] = "设备已被声明，设置属性";

// Shared by the newly claimed and the already claimed path. RunCase compares whole call lists, so
// the order counts: device first, then data events, then unfreezing. -1 is VARIANT_TRUE and 0 is
// VARIANT_FALSE.
const std::vector<std::string> kEnable = {"DeviceEnabled=-1", "DataEventEnabled=-1",
                                          "FreezeEvents=0"};

// Open succeeded (or counted as such), the device was not claimed and the claim worked.
std::vector<std::string> ClaimedCalls() {
  // The claim has to come before the properties, and DirectIO comes last. The 6000 belongs to this
  // path; "claimDevice" passes 10000.
  return Joined({{"Open(\"CashChanger\")", "Claimed", "ClaimDevice(6000)"}, kEnable,
                 {"DirectIO(18, 0, \"\")"}});
}

// open_code is what Open returned, so 106 is traced as 106 although the method goes on as if it
// were 0. direct_io_code is the code after any extended read: DirectIO 114 with extended 201 is
// traced as 201, while a plain 106 stays 106.
std::vector<std::string> ClaimedLines(long open_code, long direct_io_code) {
  return {"Open result 。。 " + std::to_string(open_code), "ClaimDevice result lngRet = 0",
          "ClaimDevice 成功", "DirectIO result 。。lngRet " + std::to_string(direct_io_code)};
}

// Expected on standard output even when Open fails.
const std::vector<std::string> kOpenOut = {"IOPOSCashChanger_1_5 Open"};
// Built from kOpenOut, so it must stay below it: these constants are initialized in order of
// definition. The DirectIO lines show the values passed in, which is why the row that replaces
// them with 77 and "replaced" expects the same output.
const std::vector<std::string> kOpenAndDirectIOOut =
    Joined({kOpenOut, DirectIOLines(18, 0, "")});

// In a row, the first {} means no arguments and the second an empty script, which RunCase skips.
TEST(OpenCashChanger, EachOutcome) {
  RunCases({
      {"opened, claimed, enabled, DirectIO 18 succeeds", "openCashChanger", {}, {},
       ClaimedCalls(), StatusMapReply(0, EncodableValue(0), "success"), ClaimedLines(0, 0),
       kOpenAndDirectIOOut},
      {"Open 106 (already open) goes on as 0", "openCashChanger", {},
       [](FakeCashChanger& c) { c.SetResult("Open", 106); }, ClaimedCalls(),
       StatusMapReply(0, EncodableValue(0), "success"), ClaimedLines(106, 0),
       kOpenAndDirectIOOut},
      {"Open 104: OpenResult answered, read again for the line after the reply",
       "openCashChanger", {},
       [](FakeCashChanger& c) {
         c.SetResult("Open", 104);
         // The first read, 111, becomes the reply's code; the second, 104, goes into the line
         // traced after the reply.
         c.SetResults("OpenResult", {111, 104});
       },
       {"Open(\"CashChanger\")", "OpenResult", "OpenResult"},
       StatusMapReply(111, EncodableValue(0), kOpenFailed),
       {"Open result 。。 104", kOpenFailed, "Open 失败, 错误码：104"}, kOpenOut},
      {"Open 104, the second OpenResult read fails: traced, the reply stands", "openCashChanger",
       {},
       [](FakeCashChanger& c) {
         c.SetResult("Open", 104);
         c.SetResult("OpenResult", 104);
         // Calls count from 0: Open is 0, the first OpenResult is 1 and the second is 2. The reply
         // therefore already has its 104 when the failure comes, and only the trace shows E_FAIL,
         // as -2147467259.
         c.FailCallAt(2, E_FAIL);
       },
       {"Open(\"CashChanger\")", "OpenResult", "OpenResult"},
       StatusMapReply(104, EncodableValue(0), kOpenFailed),
       {"Open result 。。 104", kOpenFailed,
        "Open 失败, OpenResult read after the reply failed: " +
            std::to_string(static_cast<long>(E_FAIL))},
       kOpenOut},
      {"already claimed: the three properties only, no ClaimDevice, no DirectIO",
       "openCashChanger", {},
       [](FakeCashChanger& c) {
         // With 106 the method still goes on to read Claimed, so this row covers both conditions
         // together.
         c.SetResult("Open", 106);
         c.SetResult("Claimed", VARIANT_TRUE);
       },
       Joined({{"Open(\"CashChanger\")", "Claimed"}, kEnable}),
       StatusMapReply(0, EncodableValue(0), kAlreadyClaimed),
       {"Open result 。。 106", kAlreadyClaimed}, kOpenOut},
      {"ClaimDevice 112: no property set", "openCashChanger", {},
       [](FakeCashChanger& c) { c.SetResult("ClaimDevice", 112); },
       {"Open(\"CashChanger\")", "Claimed", "ClaimDevice(6000)"},
       StatusMapReply(112, EncodableValue(0), "ClaimDevice 失败"),
       {"Open result 。。 0", "ClaimDevice result lngRet = 112", kOpenFailed,
        "ClaimDevice 失败，错误码：112"},
       kOpenOut},
      {"DirectIO 114, extended 201: the extended code with \"success\"", "openCashChanger", {},
       [](FakeCashChanger& c) {
         // 114 is the code that leads to the ResultCodeExtended read; its 201 then replaces 114 in
         // both the reply and the trace.
         c.SetResult("DirectIO", 114);
         c.SetResult("ResultCodeExtended", 201);
       },
       Joined({ClaimedCalls(), {"ResultCodeExtended"}}),
       StatusMapReply(201, EncodableValue(0), "success"), ClaimedLines(0, 201),
       kOpenAndDirectIOOut},
      {"DirectIO 114, extended 0: 0 as the control reports it", "openCashChanger", {},
       [](FakeCashChanger& c) {
         c.SetResult("DirectIO", 114);
         // The reply and trace match those of a successful DirectIO; only the additional
         // ResultCodeExtended call tells the two apart.
         c.SetResult("ResultCodeExtended", 0);
       },
       Joined({ClaimedCalls(), {"ResultCodeExtended"}}),
       StatusMapReply(0, EncodableValue(0), "success"), ClaimedLines(0, 0),
       kOpenAndDirectIOOut},
      {"DirectIO 106: the code itself, no extended read", "openCashChanger", {},
       [](FakeCashChanger& c) { c.SetResult("DirectIO", 106); }, ClaimedCalls(),
       StatusMapReply(106, EncodableValue(0), "success"), ClaimedLines(0, 106),
       kOpenAndDirectIOOut},
      {"DirectIO replacing its data and string changes nothing", "openCashChanger", {},
       [](FakeCashChanger& c) { c.SetDirectIOOut(18, 77, L"replaced"); }, ClaimedCalls(),
       StatusMapReply(0, EncodableValue(0), "success"), ClaimedLines(0, 0),
       kOpenAndDirectIOOut},
  });
}

TEST(OpenCashChanger, OpensTheDeviceNamedCashChanger) {
  PluginSession session;
  // An unscripted control takes the full claim path, so this one call reaches both Open and
  // DirectIO. Comparing with one-element vectors also checks that each received a single string.
  session.Call("openCashChanger");
  EXPECT_EQ(session.control().ReceivedStrings("Open"), std::vector<std::wstring>{L"CashChanger"});
  EXPECT_EQ(session.control().ReceivedStrings("DirectIO"), std::vector<std::wstring>{L""});
}

// Both methods answer a bare integer, not a status map. Each row has its own session, so
// claimDevice runs here without any earlier Open.
TEST(ClaimDeviceAndClose, EachOutcome) {
  RunCases({
      {"claim succeeds, nothing enabled", "claimDevice", {}, {}, {"ClaimDevice(10000)"},
       IntegerReply(0), {"ClaimDevice result 。。 0"}, {}},
      {"claim fails: its code", "claimDevice", {},
       [](FakeCashChanger& c) { c.SetResult("ClaimDevice", 111); }, {"ClaimDevice(10000)"},
       IntegerReply(111), {"ClaimDevice result 。。 111"}, {}},
      {"claim answers 114: 114, no extended read", "claimDevice", {},
       [](FakeCashChanger& c) { c.SetResult("ClaimDevice", 114); }, {"ClaimDevice(10000)"},
       IntegerReply(114), {"ClaimDevice result 。。 114"}, {}},
      {"close succeeds", "closeCashChanger", {}, {},
       {"DeviceEnabled=0", "ReleaseDevice()", "Close()"}, IntegerReply(0), {}, {}},
      {"ReleaseDevice's failure is ignored", "closeCashChanger", {},
       [](FakeCashChanger& c) { c.SetResult("ReleaseDevice", 106); },
       {"DeviceEnabled=0", "ReleaseDevice()", "Close()"}, IntegerReply(0), {}, {}},
      {"Close 101: traced and answered", "closeCashChanger", {},
       [](FakeCashChanger& c) {
         // Two different failures show which one counts: Close is still called after ReleaseDevice
         // gives 103, and only Close's 101 is traced and answered.
         c.SetResult("ReleaseDevice", 103);
         c.SetResult("Close", 101);
       },
       {"DeviceEnabled=0", "ReleaseDevice()", "Close()"}, IntegerReply(101),
       {"关闭设备失败，错误码：101"}, {}},
  });
}

}  // namespace
}  // namespace torvane_test
