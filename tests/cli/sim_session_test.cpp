// torvane.exe against the simulated cash changer: a till session with its events and sim lines,
// the same session with the simulator's events fired from its worker thread, waits that take
// events, the plugin's standard-output trace lines kept off the session's output, refused sim
// actions, COM errors with their message and details, 64-bit arguments, and the examples.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "method_catalogue.h"
#include "torvane_run.h"

namespace {

using nlohmann::json;
using torvane_cli_test::CallLine;
using torvane_cli_test::RunOptions;
using torvane_cli_test::RunResult;
using torvane_cli_test::RunTorvane;

// The steps depend on one another. The wait comes before fixDeposit so that the event's line has a
// fixed place, endDeposit moves the 2000 note from the escrow to the stock, and only then is 630
// paid out. "sim take" empties the exit, after which the balance is read again.
const char kTillSession[] =
    "openCashChanger\n"
    "getCashBalance\n"
    "startDeposit\n"
    "sim insert 2000:1\n"
    "wait DataEvent\n"
    "fixDeposit\n"
    "sim state\n"
    "endDeposit {\"end_deposit\": 1}\n"
    "dispenseChange {\"dispense\": 630}\n"
    "sim state\n"
    "sim take\n"
    "getCashBalance\n"
    "closeCashChanger\n";

const std::vector<std::string>& TillSessionLines() {
  static const std::vector<std::string> lines = torvane_cli_test::NumberedCalls({
      CallLine(catalogue::kOpenCashChanger,
               R"("args":null,"reply":{"success":{"code":0,"message":"success","value":0}}})"),
      CallLine(
          catalogue::kGetCashBalance,
          R"("args":null,"reply":{"success":{"code":0,"message":"success","value":"1:50,5:40,10:50,50:30,100:50,500:20,1000:30,2000:5,5000:5,10000:3"}}})"),
      CallLine(catalogue::kStartDeposit,
               R"("args":null,"reply":{"success":{"code":0,"message":"success","value":0}}})"),
      R"({"sim":"insert","ok":true})",
      R"({"event":"DataEvent","args":2000})",
      CallLine(catalogue::kFixDeposit, R"("args":null,"reply":{"success":0}})"),
      R"({"sim":"state","stock":"1:50,5:40,10:50,50:30,100:50,500:20;1000:30,2000:5,5000:5,10000:3","escrow":"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:1,5000:0,10000:0","exit":"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0","cashbox":"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0","depositStatus":4,"deviceStatus":0,"state":"enabled","claimed":true,"realtime":true,"change":"full","pump":false})",
      CallLine(catalogue::kEndDeposit, R"("args":{"end_deposit":1},"reply":{"success":0}})"),
      CallLine(
          catalogue::kDispenseChange,
          R"("args":{"dispense":630},"reply":{"success":{"code":0,"message":"success","value":630}}})"),
      R"({"sim":"state","stock":"1:50,5:40,10:47,50:30,100:49,500:19;1000:30,2000:6,5000:5,10000:3","escrow":"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0","exit":"1:0,5:0,10:3,50:0,100:1,500:1;1000:0,2000:0,5000:0,10000:0","cashbox":"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0","depositStatus":2,"deviceStatus":0,"state":"enabled","claimed":true,"realtime":true,"change":"full","pump":false})",
      R"({"sim":"take","ok":true,"taken":"1:0,5:0,10:3,50:0,100:1,500:1;1000:0,2000:0,5000:0,10000:0"})",
      CallLine(
          catalogue::kGetCashBalance,
          R"("args":null,"reply":{"success":{"code":0,"message":"success","value":"1:50,5:40,10:47,50:30,100:49,500:19,1000:30,2000:6,5000:5,10000:3"}}})"),
      CallLine(catalogue::kCloseCashChanger, R"("args":null,"reply":{"success":0}})"),
  });
  return lines;
}

TEST(TillSession, EveryCallEventAndSimLineInOrder) {
  RunResult run = RunTorvane({L"--json"}, kTillSession);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(run.out_lines, TillSessionLines());
}

// Events raised on another thread still have to be printed between the same lines, so this
// compares with the very list of the test above.
TEST(TillSession, EventsFromTheSimulatorsWorkerThreadArriveAsWell) {
  RunResult run = RunTorvane({L"--json", L"--worker-events"}, kTillSession);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(run.out_lines, TillSessionLines());
}

TEST(TillSession, StatusEventsOfAJamFromEitherThread) {
  const char script[] =
      "openCashChanger\n"
      "sim jam\n"
      "wait StatusUpdateEvent\n"
      "dispenseChange {\"dispense\": 630}\n"
      "sim clear\n"
      "wait StatusUpdateEvent\n"
      "errorRestore\n"
      "closeCashChanger\n";
  for (bool worker : {false, true}) {
    std::vector<std::wstring> arguments = {L"--json"};
    if (worker) arguments.push_back(L"--worker-events");
    RunResult run = RunTorvane(arguments, script);
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    std::vector<std::string> events;
    for (const json& line : run.Json()) {
      if (line.contains("event")) events.push_back(line.dump());
    }
    EXPECT_EQ(events, std::vector<std::string>({R"({"args":31,"event":"StatusUpdateEvent"})",
                                                R"({"args":32,"event":"StatusUpdateEvent"})"}))
        << (worker ? "worker events: " : "") << run.out;
    // Jammed, the device refuses to pay out.
    ASSERT_GE(run.out_lines.size(), 4u);
    EXPECT_EQ(
        run.out_lines[3],
        CallLine(
            catalogue::kDispenseChange,
            R"("args":{"dispense":630},"id":2,"reply":{"success":{"code":111,"message":"failured","value":630}}})"));
  }
}

// A wait takes an event that arrived during an earlier line, and each event only once.
TEST(Waits, TakeEachEventOnceWhenEverItArrived) {
  RunResult run = RunTorvane({L"--json"},
                             "openCashChanger\n"
                             "startDeposit\n"
                             "sim insert 1000:1\n"
                             "checkChangerStatus\n"
                             "wait DataEvent 0\n"
                             "wait DataEvent 300\n"
                             "closeCashChanger\n");
  EXPECT_EQ(run.exit_code, 1u);
  std::vector<json> lines = run.Json();
  ASSERT_EQ(lines.size(), 7u) << run.out;
  EXPECT_EQ(lines[3], json({{"event", "DataEvent"}, {"args", 1000}}));
  EXPECT_EQ(lines[4]["call"], catalogue::kCheckChangerStatus);
  EXPECT_EQ(lines[5], json({{"line", 6}, {"error", "wait DataEvent: no DataEvent arrived within 300 ms"}}));
  EXPECT_EQ(lines[6]["call"], catalogue::kCloseCashChanger);
}

TEST(TraceLines, ThePluginsStandardOutputLinesGoToStandardError) {
  // Opening writes trace lines to standard output, and so does each DirectIO (18 at the open,
  // 26 for startSupply).
  RunResult run = RunTorvane({L"--json"}, "openCashChanger\nstartSupply\ncloseCashChanger\n");
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  // The line breaks are part of the search, so "Command: 18" would not be found in a longer number
  // such as 180.
  for (const char* line : {"IOPOSCashChanger_1_5 Open\n", "IOPOSCashChanger_1_5 DirectIO\n",
                           "Command: 18\n", "Command: 26\n", "TorvanePlugin construct\n"}) {
    EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;
    // The other half of the check: a line copied to both streams would pass the search above and
    // fail here.
    EXPECT_EQ(run.out.find(line), std::string::npos) << line;
  }
  ASSERT_EQ(run.out_lines.size(), 3u) << run.out;
  for (const json& line : run.Json()) EXPECT_TRUE(line.contains("call")) << line.dump();
}

TEST(SimLines, ARefusedActionIsAnErrorOfTheLineAndTheSessionGoesOn) {
  RunResult run = RunTorvane({L"--json"}, "sim bogus\nsim insert 1234:1\nsim take\n");
  // One refused action is enough for the status 1, even when the last line succeeds.
  EXPECT_EQ(run.exit_code, 1u);
  std::vector<json> lines = run.Json();
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0]["sim"], "bogus");
  EXPECT_EQ(lines[0]["ok"], false);
  EXPECT_TRUE(lines[0]["error"].is_string());
  EXPECT_EQ(lines[1]["sim"], "insert");
  EXPECT_EQ(lines[1]["ok"], false);
  EXPECT_EQ(lines[2]["sim"], "take");
  // "take" still works after two refusals, and before the cash changer has been opened.
  EXPECT_EQ(lines[2]["ok"], true);
}

TEST(SimLines, ReadableFormShowsWhereTheMoneyIs) {
  RunResult run = RunTorvane({}, "openCashChanger\nstartDeposit\nsim insert 1000:2,500:1\n"
                                 "fixDeposit\nsim state\nsim bogus\n");
  EXPECT_EQ(run.exit_code, 1u);
  // Six lines of script give nine of output: the insertion of three items adds three events.
  ASSERT_EQ(run.out_lines.size(), 9u) << run.out;
  EXPECT_EQ(run.out_lines[2], "sim insert 1000:2,500:1           \xe2\x86\x92 ok");
  // Each item counted is a DataEvent of its own, with the running amount.
  EXPECT_EQ(run.out_lines[3], "  \xe2\x86\x90 DataEvent 1000");
  // The amount runs on from one event to the next: 1000, 2000, then 2500 with the 500 coin.
  EXPECT_EQ(run.out_lines[4], "  \xe2\x86\x90 DataEvent 2000");
  EXPECT_EQ(run.out_lines[5], "  \xe2\x86\x90 DataEvent 2500");
  // The stock is the value of what the device starts with: 17250 in coins and 95000 in notes make
  // 112250. The 2500 just inserted is still in the escrow and not counted in it, although the
  // deposit is fixed. The brackets name the denominations that are present and leave out those
  // with a count of 0.
  EXPECT_EQ(run.out_lines[7],
            "sim state                         \xe2\x86\x92 stock 112250  escrow 2500 [500:1 1000:2]"
            "  exit 0  cashbox 0  (enabled, deposit fixed, device ok)");
  // Just the start is compared, as the reason for the refusal is the simulator's own wording.
  EXPECT_EQ(run.out_lines[8].rfind("sim bogus                         \xe2\x86\x92 refused: ", 0),
            0u)
      << run.out_lines[8];
}

TEST(SimLines, ReadableStateNamesTheSimulatorsSettingsNotAtTheirStart) {
  RunResult run = RunTorvane({}, "sim realtime off\nsim change greedy\nsim pump on\nsim state\n");
  EXPECT_EQ(run.exit_code, 0u) << run.out;
  ASSERT_EQ(run.out_lines.size(), 4u) << run.out;
  EXPECT_EQ(run.out_lines[3],
            "sim state                         \xe2\x86\x92 stock 112250  escrow 0  exit 0  cashbox 0"
            "  (closed, not claimed, no deposit, device ok, real-time data off, greedy change,"
            " pumping)");
}

// The simulator is told to fail the next ClaimDevice with a COM error, so the claim has to come
// after that line.
TEST(Replies, AComErrorCarriesItsMessageAndDetails) {
  RunResult run = RunTorvane({L"--json"}, "openCashChanger\nsim fail ClaimDevice com 0x80004005\n"
                                          "claimDevice\n");
  EXPECT_EQ(run.exit_code, 0u) << run.out;
  std::vector<json> lines = run.Json();
  ASSERT_EQ(lines.size(), 3u) << run.out;
  const json& error = lines[2]["reply"]["error"];
  EXPECT_EQ(error["code"], "com_error");
  ASSERT_TRUE(error["message"].is_string()) << lines[2].dump();
  // The text may go on after the code, so the comparison stops there.
  EXPECT_EQ(error["message"].get<std::string>().rfind("ClaimDevice failed: 0x80004005", 0), 0u);
  // The details hold the same code as a signed 32-bit number: 0x80004005 is 2147500037, and less
  // 4294967296 that gives -2147467259.
  EXPECT_EQ(error["details"], -2147467259);
}

TEST(Replies, A64BitArgumentReachesThePluginAsOne) {
  // The plugin takes "end_deposit" as a 32-bit integer only: a 64-bit one is its param error,
  // a 32-bit one the device's answer.
  RunResult run = RunTorvane({L"--json"},
                             "openCashChanger\nstartDeposit\nfixDeposit\n"
                             "endDeposit {\"end_deposit\": 4294967296}\n"
                             "endDeposit {\"end_deposit\": 2}\n");
  EXPECT_EQ(run.exit_code, 0u) << run.out;
  ASSERT_EQ(run.out_lines.size(), 5u) << run.out;
  EXPECT_EQ(run.out_lines[3],
            CallLine(catalogue::kEndDeposit,
                     R"("args":{"end_deposit":4294967296},"id":4,"reply":{"success":-1}})"));
  EXPECT_EQ(run.out_lines[4],
            CallLine(catalogue::kEndDeposit,
                     R"("args":{"end_deposit":2},"id":5,"reply":{"success":0}})"));
}

TEST(NoDevice, RefusesCreationThoughTheSimulatorIsAtHand) {
  RunResult run = RunTorvane({L"--json", L"--no-device"}, "openCashChanger\n");
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(
      run.out_lines,
      std::vector<std::string>({CallLine(
          catalogue::kOpenCashChanger,
          R"("args":null,"id":1,"reply":{"error":{"code":"Cash Changer not initialized","message":null,"details":null}}})")}));
}

// The parameter is the name of a script in the examples folder.
class ExampleTest : public testing::TestWithParam<const wchar_t*> {};

// The examples (and so the demo) run to their end with every line understood.
TEST_P(ExampleTest, RunsWithEveryLineUnderstood) {
  RunOptions options;
  // The path starts from the source folder, so the test does not depend on the folder it is run
  // from.
  options.script_path = std::wstring(TORVANE_SOURCE_DIR) + L"/examples/" + GetParam();
  // Each script runs twice, with the events from either thread, as an example should work in both
  // settings.
  for (std::vector<std::wstring> arguments : {std::vector<std::wstring>{L"--json"},
                                              std::vector<std::wstring>{L"--json",
                                                                        L"--worker-events"}}) {
    RunResult run = RunTorvane(arguments, "", options);
    EXPECT_EQ(run.exit_code, 0u) << run.out << run.err;
    // Guards against a script that was empty or hardly read, which would pass the other checks
    // with nothing to show.
    EXPECT_GT(run.out_lines.size(), 5u);
    // The key "line" marks an error of the script itself, such as a wait that ran out. A call that
    // the device refuses has no such key, so an example may show failures.
    for (const json& line : run.Json()) EXPECT_FALSE(line.contains("line")) << line.dump();
  }
}

// A new example has to be named here to be tested; the folder is not searched.
INSTANTIATE_TEST_SUITE_P(Examples, ExampleTest,
                         testing::Values(L"till_session.txt", L"till_failures.txt"));

}  // namespace

namespace {

// A send line posts its call and prints at once that it went; its reply comes as a line of its
// own, numbered as the calls are (plain and sent calls share the numbers).
TEST(SendLines, TheReplyComesAsItsOwnNumberedLine) {
  RunResult run = RunTorvane({L"--json"},
                             "openCashChanger\n"
                             "send dispenseChange {\"dispense\": 630}\n"
                             "send fixDeposit\n"
                             "checkChangerStatus\n"
                             "closeCashChanger\n");
  EXPECT_EQ(run.exit_code, 0u) << run.out << run.err;
  const std::vector<std::string> expected = {
      CallLine(
          catalogue::kOpenCashChanger,
          R"("args":null,"id":1,"reply":{"success":{"code":0,"message":"success","value":0}}})"),
      CallLine(catalogue::kDispenseChange, R"("args":{"dispense":630},"id":2,"sent":true})"),
      CallLine(
          catalogue::kDispenseChange,
          R"("args":{"dispense":630},"id":2,"reply":{"success":{"code":0,"message":"success","value":630}}})"),
      CallLine(catalogue::kFixDeposit, R"("args":null,"id":3,"sent":true})"),
      CallLine(catalogue::kFixDeposit, R"("args":null,"id":3,"reply":{"success":106}})"),
      CallLine(catalogue::kCheckChangerStatus, R"("args":null,"id":4,"reply":{"success":0}})"),
      CallLine(catalogue::kCloseCashChanger, R"("args":null,"id":5,"reply":{"success":0}})"),
  };
  if (!torvane_cli_test::SessionsOnTheDeviceThread()) {
    EXPECT_EQ(run.out_lines, expected) << run.out;
    return;
  }
  // With the device thread a sent call's reply comes when the thread is done with it, which may
  // be after the next line has been read: the same lines, each reply after its "sent" line and
  // the replies in call order.
  std::vector<std::string> sorted_out = run.out_lines;
  std::vector<std::string> sorted_expected = expected;
  std::sort(sorted_out.begin(), sorted_out.end());
  std::sort(sorted_expected.begin(), sorted_expected.end());
  EXPECT_EQ(sorted_out, sorted_expected) << run.out;
  const auto at = [&](size_t i) {
    return std::find(run.out_lines.begin(), run.out_lines.end(), expected[i]) -
           run.out_lines.begin();
  };
  EXPECT_LT(at(1), at(2));
  EXPECT_LT(at(3), at(4));
  EXPECT_LT(at(2), at(4));
  EXPECT_LT(at(4), at(5));
}

// The end of the input waits for the replies still in flight: a sent call on the last line is
// answered before the session ends.
TEST(SendLines, TheEndWaitsForTheReplies) {
  RunResult run = RunTorvane({}, "openCashChanger\nsim delay DispenseChange 300\n"
                                 "send dispenseChange {\"dispense\": 630}\n");
  EXPECT_EQ(run.exit_code, 0u) << run.out << run.err;
  ASSERT_EQ(run.out_lines.size(), 4u) << run.out;
  EXPECT_EQ(run.out_lines[2], "dispenseChange {dispense: 630}    \xe2\x86\x92 sent #2");
  EXPECT_EQ(run.out_lines[3],
            "#2 dispenseChange                 \xe2\x86\x92 {code: 0, message: \"success\", value: 630}");
}

// The readable form names the known result codes, as integer replies of the methods that answer
// one and as a status map's code; an amount is never taken for a code; JSON keeps the numbers.
TEST(ReplyCodes, KnownCodesAreNamedInTheReadableForm) {
  const char script[] =
      "fixDeposit\n"
      "openCashChanger\n"
      "fixDeposit\n"
      "sim stock 1:0,5:0,10:0,50:0,100:0,500:0\n"
      "dispenseChange {\"dispense\": 630}\n"
      "startDeposit\n"
      "sim insert 1000:1\n"
      "wait DataEvent\n"
      "depositAmount\n"
      "closeCashChanger\n";
  RunResult run = RunTorvane({}, script);
  EXPECT_EQ(run.exit_code, 0u) << run.out << run.err;
  const std::vector<std::string> expected = {
      "fixDeposit                        \xe2\x86\x92 101 (closed)",
      "openCashChanger                   \xe2\x86\x92 {code: 0, message: \"success\", value: 0}",
      "fixDeposit                        \xe2\x86\x92 106 (illegal)",
      "sim stock 1:0,5:0,10:0,50:0,100:0,500:0 \xe2\x86\x92 ok",
      "  \xe2\x86\x90 StatusUpdateEvent 11",
      "dispenseChange {dispense: 630}    \xe2\x86\x92 {code: 201 (over-dispense), message: "
      "\"failured\", value: 630}",
      "startDeposit                      \xe2\x86\x92 {code: 0, message: \"success\", value: 0}",
      "sim insert 1000:1                 \xe2\x86\x92 ok",
      "  \xe2\x86\x90 DataEvent 1000",
      "wait DataEvent (up to 10000 ms)",
      "depositAmount                     \xe2\x86\x92 1000",
      "closeCashChanger                  \xe2\x86\x92 0",
  };
  EXPECT_EQ(run.out_lines, expected) << run.out;
  RunResult json_run = RunTorvane({L"--json"}, script);
  ASSERT_GE(json_run.out_lines.size(), 6u) << json_run.out;
  EXPECT_EQ(json_run.out_lines[0],
            CallLine(catalogue::kFixDeposit, R"("args":null,"id":1,"reply":{"success":101}})"));
  EXPECT_EQ(
      json_run.out_lines[5],
      CallLine(
          catalogue::kDispenseChange,
          R"("args":{"dispense":630},"id":4,"reply":{"success":{"code":201,"message":"failured","value":630}}})"));
}

// Events that arrive during a wait are printed under it, not under the line before it.
TEST(WaitLines, EventsArrivingDuringAWaitAreShownUnderIt) {
  RunResult run = RunTorvane({}, "openCashChanger\nstartDeposit\nwait 100\nsim jam\n"
                                 "wait StatusUpdateEvent 5000\n");
  EXPECT_EQ(run.exit_code, 0u) << run.out << run.err;
  ASSERT_EQ(run.out_lines.size(), 6u) << run.out;
  EXPECT_EQ(run.out_lines[2], "wait 100 ms");
  EXPECT_EQ(run.out_lines[3], "sim jam                           \xe2\x86\x92 ok");
  EXPECT_EQ(run.out_lines[4], "  \xe2\x86\x90 StatusUpdateEvent 31");
  EXPECT_EQ(run.out_lines[5], "wait StatusUpdateEvent (up to 5000 ms)");
}

// --version prints the version of the plugin's pubspec.yaml.
TEST(Version, IsThePubspecsVersion) {
  std::ifstream pubspec((std::wstring(TORVANE_SOURCE_DIR) + L"/pubspec.yaml").c_str());
  std::string line;
  std::string version;
  while (std::getline(pubspec, line)) {
    if (line.rfind("version:", 0) == 0) version = line.substr(line.find_first_not_of(" ", 8));
  }
  ASSERT_FALSE(version.empty());
  RunOptions options;
  options.no_script = true;
  RunResult run = RunTorvane({L"--version"}, "", options);
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.out, "torvane " + version + "\n");
}

// --trace FILE takes both of the plugin's streams, UTF-8 as it writes them; the session's output
// is what it is without it.
TEST(TraceFile, TakesBothOfThePluginsStreams) {
  torvane_cli_test::ScratchFolder folder;
  const std::wstring trace = folder.File(L"trace.txt");
  const char script[] = "openCashChanger\ncloseCashChanger\n";
  RunResult traced = RunTorvane({L"--json", L"--trace", trace}, script);
  RunResult plain = RunTorvane({L"--json"}, script);
  EXPECT_EQ(traced.exit_code, 0u) << traced.err;
  EXPECT_EQ(traced.out, plain.out);
  std::ifstream file(trace.c_str(), std::ios::binary);
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // "TorvanePlugin construct" is a line of standard error, "Command: 18" one of standard output;
  // the claim's line is Chinese.
  for (const char* part : {"TorvanePlugin construct\n", "Command: 18\n",
                           "method_call.method_name() = closeCashChanger\n"}) {
    EXPECT_NE(written.find(part), std::string::npos) << part;
    EXPECT_EQ(traced.err.find(part), std::string::npos) << part;
  }
  EXPECT_NE(written.find("\xe3\x80\x82"), std::string::npos) << "no UTF-8 text in the trace";
}

}  // namespace
