// The same sessions in both of the plugin's modes: with the control on the platform thread and on
// the plugin's device thread (--device-thread), a session prints the same lines and the plugin
// writes the same trace lines, in the same order, but for the lines of the --device-thread call
// itself. With the simulator's events from its worker thread, the timing of another thread decides
// where an event falls among the replies, and where trace lines fall, so those sessions compare
// their replies in order, and their events in order, each on its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "method_catalogue.h"
#include "torvane_run.h"

namespace {

using torvane_cli_test::RunOptions;
using torvane_cli_test::RunResult;
using torvane_cli_test::RunTorvane;

struct Session {
  const char* name;
  std::wstring script_path;  // an example, or
  std::string script;        // a script of the test's own
  // Whether its events are the same whatever the timing of the simulator's worker: not when the
  // listener is set again while a held DataEvent waits (which one goes, with which amount, is the
  // worker's race with the app in either mode).
  bool events_fixed_with_worker = true;
};

std::vector<Session> Sessions() {
  const std::wstring examples = std::wstring(TORVANE_SOURCE_DIR) + L"/examples/";
  return {
      {"the demo's sale", examples + L"till_session.txt", ""},
      {"the failures a till meets", examples + L"till_failures.txt", ""},
      {"real-time data off", examples + L"realtime_off.txt", ""},
      // (No send lines: with the device thread a sent call's reply comes when the thread is done
      // with it, maybe after the next line was read; the send tests say what is kept then.)
      {"listener removed and set again", L"",
       "openCashChanger\n"
       "removeEventsListener\n"
       "startDeposit\n"
       "sim insert 1000:1\n"
       "setEventsListener\n"
       "sim insert 500:1\n"
       "wait DataEvent\n"
       "fixDeposit\n"
       "endDeposit {\"end_deposit\": 1}\n"
       "dispenseChange {\"dispense\": 500}\n"
       "closeCashChanger\n",
       false},
  };
}

struct Transcript {
  RunResult run;
  std::vector<std::string> trace;
};

Transcript RunSession(const Session& session, std::vector<std::wstring> arguments) {
  torvane_cli_test::ScratchFolder folder;
  const std::wstring trace = folder.File(L"trace.txt");
  arguments.push_back(L"--trace");
  arguments.push_back(trace);
  RunOptions options;
  options.script_path = session.script_path;
  Transcript transcript;
  transcript.run = RunTorvane(arguments, session.script, options);
  std::ifstream file(trace.c_str(), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  transcript.trace = torvane_cli_test::SplitLines(text);
  return transcript;
}

// The trace without the lines of the useDeviceThread call that --device-thread makes: its entry
// lines, its own line, and the control's creation and connection on the device thread, up to the
// session's first call.
std::vector<std::string> WithoutTheSwitch(const std::vector<std::string>& trace) {
  std::vector<std::string> kept;
  for (size_t i = 0; i < trace.size(); ++i) {
    if (i + 1 < trace.size() && trace[i] == "TorvanePlugin::HandleMethodCall" &&
        trace[i + 1] == std::string("method_call.method_name() = ") + catalogue::kUseDeviceThread) {
      i += 2;
      while (i < trace.size() && trace[i] != "TorvanePlugin::HandleMethodCall" &&
             trace[i] != "TorvanePlugin destruct") {
        ++i;
      }
      if (i < trace.size()) kept.push_back(trace[i]);
      continue;
    }
    kept.push_back(trace[i]);
  }
  return kept;
}

TEST(BothModes, SessionsPrintAndTraceTheSame) {
  for (const Session& session : Sessions()) {
    SCOPED_TRACE(session.name);
    for (bool json : {false, true}) {
      SCOPED_TRACE(json ? "JSON" : "readable");
      std::vector<std::wstring> arguments;
      if (json) arguments.push_back(L"--json");
      const Transcript platform = RunSession(session, arguments);
      arguments.push_back(L"--device-thread");
      const Transcript device = RunSession(session, arguments);

      EXPECT_EQ(platform.run.exit_code, 0u) << platform.run.out << platform.run.err;
      EXPECT_EQ(device.run.exit_code, 0u) << device.run.out << device.run.err;
      EXPECT_EQ(device.run.out_lines, platform.run.out_lines);
      ASSERT_GT(platform.trace.size(), 10u);
      EXPECT_NE(device.trace.size(), platform.trace.size()) << "no switch in the trace";
      EXPECT_EQ(WithoutTheSwitch(device.trace), platform.trace);
    }
  }
}

// The JSON lines of a session that are (or are not) events, in order.
std::vector<std::string> Lines(const RunResult& run, bool events) {
  std::vector<std::string> lines;
  for (const std::string& line : run.out_lines) {
    const bool event = line.rfind("{\"event\":", 0) == 0;
    if (event == events) lines.push_back(line);
  }
  return lines;
}

TEST(BothModes, SessionsWithWorkerEventsGiveTheSameRepliesAndEvents) {
  for (const Session& session : Sessions()) {
    if (!session.events_fixed_with_worker) continue;
    SCOPED_TRACE(session.name);
    const Transcript platform = RunSession(session, {L"--json", L"--worker-events"});
    const Transcript device =
        RunSession(session, {L"--json", L"--worker-events", L"--device-thread"});
    EXPECT_EQ(platform.run.exit_code, 0u) << platform.run.err;
    EXPECT_EQ(device.run.exit_code, 0u) << device.run.err;
    EXPECT_EQ(Lines(device.run, false), Lines(platform.run, false));
    EXPECT_EQ(Lines(device.run, true), Lines(platform.run, true));
    EXPECT_FALSE(Lines(platform.run, true).empty());
  }
}

// A call that the device has not answered by the end of the input (here: a dispense the
// simulator holds 12 s on the device thread, while the platform thread stays free) is a line
// error after the end's 10 s wait, and the session ends with status 1.
TEST(BothModes, ACallStillOutAtTheEndIsALineError) {
  const RunResult run = RunTorvane({L"--device-thread"},
                                   "openCashChanger\n"
                                   "sim delay DispenseChange 12000\n"
                                   "send dispenseChange {\"dispense\": 630}\n");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 1u) << run.out << run.err;
  ASSERT_FALSE(run.out_lines.empty()) << run.err;
  EXPECT_THAT(run.out_lines.back(), testing::HasSubstr("#2 dispenseChange: no reply"));
}

}  // namespace
