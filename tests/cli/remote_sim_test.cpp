// `torvane sim ...` run as a child process against the simulator that this test process serves
// (as an app would): one action and its answer in either form, the exit status, the errors of
// bad arguments and of a simulator that is not there, and `torvane sim list`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosted_simulator.h"
#include "torvane_run.h"

namespace {

using nlohmann::json;
using torvane_cli_test::HostedSimulator;
using torvane_cli_test::RunOptions;
using torvane_cli_test::RunResult;
using torvane_cli_test::RunTorvane;

// The tests serve the simulator from this very process, so a child reaches it by being given this
// process id.
std::wstring OwnPid() { return std::to_wstring(::GetCurrentProcessId()); }

// Puts `sim` in front of the caller's words and gives the child an empty script, so everything
// under test comes from the arguments.
RunResult RunSim(const std::vector<std::wstring>& arguments) {
  RunOptions options;
  options.no_script = true;
  std::vector<std::wstring> all = {L"sim"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return RunTorvane(all, "", options);
}

// The pid marker in a case's arguments is this process's id.
constexpr wchar_t kOwn[] = L"<own>";

struct SimCase {
  const char* name;
  std::vector<std::wstring> arguments;
  // 0 when the action was carried out, 1 when the answer is a refusal or an error of the action
  // itself, 2 when the arguments are bad or no simulator is reached.
  DWORD exit_code;
  // The one line of standard output (empty: none); a JSON line is compared as JSON.
  std::string out;
  // A part of standard error (empty: standard error holds nothing of the command's own).
  std::string err_part;
};

// Stops before the list of actions, so it has no closing brace and is compared as a prefix; a new
// action does not break the case.
const std::string kUnknownFly =
    R"({"sim":"fly","ok":false,"error":"unknown action 'fly'; expected one of: )";

// The order matters, because one simulator serves the whole table: `clear` undoes the `jam` before
// it, and `take` expects zeros since no earlier case pays anything out. In the over-long case,
// 9000 characters exceed the limit of 8192 bytes, and the answer repeats just the first 32 of them
// as the action's name.
std::vector<SimCase> SimCases() {
  return {
      {"an action carried out, as JSON",
       {L"jam", L"--pid", kOwn, L"--json"}, 0, R"({"sim":"jam","ok":true})", ""},
      {"an action carried out, as text", {L"--pid", kOwn, L"clear"}, 0,
       "sim clear                         \xe2\x86\x92 ok", ""},
      {"--pid=N and the words after --", {L"--pid=<own>", L"--json", L"--", L"take"}, 0,
       R"({"sim":"take","ok":true,"taken":"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0"})",
       ""},
      {"cash inserted outside a deposit is refused", {L"insert", L"1000:1", L"--pid", kOwn}, 1,
       "sim insert 1000:1                 \xe2\x86\x92 refused: ", ""},
      {"an unknown action", {L"fly", L"--json", L"--pid", kOwn}, 1, kUnknownFly, ""},
      {"no action", {L"--pid", kOwn, L"--json"}, 1,
       R"x({"sim":"","ok":false,"error":"expected an action after sim; `torvane sim help` lists the actions"})x",
       ""},
      {"a line over the pipe's limit", {L"--pid", kOwn, L"--json", std::wstring(9000, L'x')}, 1,
       R"({"sim":")" + std::string(32, 'x') +
           R"(","ok":false,"error":"expected a line of at most 8192 bytes on the pipe)",
       ""},
      {"no simulator in that process", {L"state", L"--pid", L"4294967295"}, 2, "",
       "no simulator serves \\\\.\\pipe\\torvane-sim-4294967295"},
      {"a process id that is not a number", {L"state", L"--pid", L"12ab"}, 2, "",
       "--pid needs a process id"},
      {"a process id of 0", {L"state", L"--pid=0"}, 2, "", "--pid needs a process id"},
      {"--pid without its value", {L"state", L"--pid"}, 2, "", "--pid needs a process id"},
      {"an option of sessions", {L"state", L"--no-device"}, 2, "", "unknown option --no-device"},
      {"list with --pid", {L"list", L"--pid", kOwn}, 2, "", "it takes no --pid"},
      {"words after list", {L"list", L"everything"}, 2, "",
       "torvane sim list takes no words after list; got everything"},
  };
}

// The program's standard error: empty when no part is expected, else holding it.
void ExpectStandardError(const RunResult& run, const std::string& part) {
  if (part.empty()) {
    EXPECT_EQ(run.err, "");
  } else {
    EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
  }
}

TEST(RemoteSim, SendsOneActionAndTellsItsOutcomeByItsExitStatus) {
  // Has to outlive the loop, as each child started there may connect to it.
  HostedSimulator simulator;
  ASSERT_TRUE(simulator.ready()) << std::hex << simulator.error();
  for (const SimCase& sim_case : SimCases()) {
    SCOPED_TRACE(sim_case.name);
    std::vector<std::wstring> arguments;
    for (const std::wstring& argument : sim_case.arguments) {
      std::wstring given = argument;
      // The marker is searched for inside the argument, not compared with the whole of it, so with
      // process id 1234 both `<own>` becomes `1234` and `--pid=<own>` becomes `--pid=1234`.
      const size_t own = given.find(kOwn);
      if (own != std::wstring::npos) given.replace(own, std::wcslen(kOwn), OwnPid());
      arguments.push_back(given);
    }
    const RunResult run = RunSim(arguments);
    // A child that did not finish ends the whole test, leaving the remaining cases unrun, whereas
    // a failed EXPECT lets the loop go on.
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, sim_case.exit_code) << run.out << run.err;
    ExpectStandardError(run, sim_case.err_part);
    // Leaves before the code below indexes the first output line and the first expected character,
    // neither of which exists here.
    if (sim_case.out.empty()) {
      EXPECT_TRUE(run.out_lines.empty()) << run.out;
      continue;
    }
    ASSERT_EQ(run.out_lines.size(), 1u) << run.out;
    const std::string& line = run.out_lines[0];
    // Braces at both ends mark a complete object, such as the answer to `jam`, where key order and
    // spacing do not count. An expectation that merely opens with a brace, such as kUnknownFly,
    // goes to the prefix comparison.
    if (sim_case.out[0] == '{' && sim_case.out.back() == '}') {
      // With exceptions turned off, output that is not JSON parses to a discarded value, so the
      // comparison fails and prints the line instead of throwing.
      EXPECT_EQ(json::parse(line, nullptr, false), json::parse(sim_case.out)) << line;
    } else {
      // Text, or the start of a JSON line whose end is the simulator's own.
      EXPECT_EQ(line.substr(0, sim_case.out.size()), sim_case.out) << line;
    }
  }
}

TEST(RemoteSim, ReachesTheDeviceOfTheProcessItNames) {
  HostedSimulator simulator;
  ASSERT_TRUE(simulator.ready());
  // The child sets the stock through the pipe and the test reads it back directly, which shows
  // that the command changed this process's device.
  const RunResult set = RunSim({L"stock", L"1:37,1000:12", L"--pid", OwnPid()});
  ASSERT_EQ(set.exit_code, 0u) << set.out << set.err;
  const json state = HostedSimulator::Direct("state");
  // The comma closes the count, so 1:370 would not pass for 1:37.
  EXPECT_EQ(state["stock"].get<std::string>().substr(0, 5), "1:37,") << state.dump();
  // The semicolon parts coins from notes and 1000 is the first note, so this matches that one
  // entry with its exact count.
  EXPECT_NE(state["stock"].get<std::string>().find(";1000:12,"), std::string::npos)
      << state.dump();
  // Its answer to "state" is the device's own.
  const RunResult asked = RunSim({L"state", L"--json", L"--pid", OwnPid()});
  ASSERT_EQ(asked.exit_code, 0u) << asked.err;
  ASSERT_EQ(asked.out_lines.size(), 1u) << asked.out;
  EXPECT_EQ(json::parse(asked.out_lines[0], nullptr, false), HostedSimulator::Direct("state"));
}

TEST(RemoteSim, ListShowsThisProcessWithItsState) {
  HostedSimulator simulator;
  ASSERT_TRUE(simulator.ready());
  // Jamming first gives the device a state other than its initial one, which the JSON and the text
  // listing must then both show.
  ASSERT_EQ(HostedSimulator::Direct("jam").value("ok", false), true);
  const RunResult listed = RunSim({L"list", L"--json"});
  ASSERT_EQ(listed.exit_code, 0u) << listed.err;
  std::vector<json> ours;
  for (const json& line : listed.Json()) {
    ASSERT_TRUE(line.is_object()) << listed.out;
    // Other processes may be serving simulators at the same time, so only lines with this process
    // id count; a line without one falls back to 0 and is passed over.
    if (line.value("process", 0ul) == ::GetCurrentProcessId()) ours.push_back(line);
  }
  ASSERT_EQ(ours.size(), 1u) << listed.out;
  // The name of this test's own executable, also part of the text prefix below; renaming the test
  // target means changing both.
  EXPECT_EQ(ours[0]["executable"], "cli_remote_sim_test.exe");
  EXPECT_EQ(ours[0]["state"], HostedSimulator::Direct("state"));
  EXPECT_EQ(ours[0]["state"].value("deviceStatus", 0), 31);

  const RunResult text = RunSim({L"list"});
  ASSERT_EQ(text.exit_code, 0u) << text.err;
  const std::string start = "process " + std::to_string(::GetCurrentProcessId()) +
                            " cli_remote_sim_test.exe";
  size_t found = 0;
  for (const std::string& line : text.out_lines) {
    // The space after the process id in the prefix keeps 123 from matching a line for 1234.
    if (line.compare(0, start.size(), start) != 0) continue;
    ++found;
    EXPECT_NE(line.find("device jammed"), std::string::npos) << line;
  }
  EXPECT_EQ(found, 1u) << text.out;
}

// The actions are listed with no simulator running anywhere: from the simulator DLL beside the
// program, in both forms.
TEST(RemoteSim, HelpListsTheActionsWithoutASimulatorRunning) {
  // The folder receives neither the engine nor the plugin, so the help must work without them.
  torvane_cli_test::ScratchFolder folder;
  folder.CopyFromBin(L"torvane.exe");
  folder.CopyFromBin(L"cash_changer_sim.dll");
  RunOptions options;
  options.no_script = true;
  options.program = folder.path() + L"\\torvane.exe";
  const RunResult text = RunTorvane({L"sim", L"help"}, "", options);
  EXPECT_EQ(text.exit_code, 0u) << text.out << text.err;
  for (const char* action : {"  sim insert", "  sim state", "  sim jam"}) {
    EXPECT_NE(text.out.find(action), std::string::npos) << action << "\n" << text.out;
  }
  const RunResult as_json = RunTorvane({L"sim", L"help", L"--json"}, "", options);
  EXPECT_EQ(as_json.exit_code, 0u) << as_json.err;
  ASSERT_EQ(as_json.out_lines.size(), 1u) << as_json.out;
  const json line = json::parse(as_json.out_lines[0], nullptr, false);
  EXPECT_TRUE(line["help"].is_array()) << as_json.out;
  EXPECT_EQ(line["sim"]["sim"], "help") << as_json.out;
}

TEST(RemoteSim, WithoutAnySimulatorOfThisProcessItsPidIsNotServed) {
  // This process exists but hosts nothing during this test, which gives a different message from
  // the unused id 4294967295 above, with the same status 2. A HostedSimulator still alive here
  // would make the test fail.
  const RunResult run = RunSim({L"state", L"--pid", OwnPid()});
  EXPECT_EQ(run.exit_code, 2u);
  EXPECT_TRUE(run.out_lines.empty()) << run.out;
  EXPECT_NE(run.err.find("runs no simulator"), std::string::npos) << run.err;
}

}  // namespace
