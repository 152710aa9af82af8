// The command line of `torvane sim ...`: where its options may stand, the action's words, --pid
// and list, and the arguments it refuses; and that a session's command line is not taken for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"

namespace {

using torvane_cli::ParsedOptions;
using torvane_cli::ParseOptions;

// Argument lists go straight into ParseOptions, with no process started, and the result is
// compared with a table row. A row describes either an accepted command line, with the values it
// must yield, or a refused one, with a piece of the error message. The lists start at the first
// argument after the program's name. Rows are checked in order within one test, and a wrong
// verdict on one of them ends the run.
struct OptionsCase {
  const char* name;
  std::vector<std::wstring> arguments;
  bool ok;
  bool remote;
  bool list;
  unsigned long process_id;
  std::string request;
  bool json;
  std::string error_part;  // when !ok
};

// The rows without --pid expect process id 0, and an explicit 0 is refused, so 0 can only mean
// that none was given. The upper limit is tried on both sides: 4294967295 is the largest 32-bit
// value and is accepted, 4294967296 is refused. Words after -- lose their meaning as options, so
// --json there ends up in the request and json stays false.
const OptionsCase kCases[] = {
    {"an action", {L"sim", L"insert", L"1000:2,500:1"}, true, true, false, 0,
     "insert 1000:2,500:1", false, ""},
    {"options among the words", {L"sim", L"--json", L"fail", L"--pid", L"42", L"Open", L"114"},
     true, true, false, 42, "fail Open 114", true, ""},
    {"--pid=N", {L"sim", L"state", L"--pid=4294967295"}, true, true, false, 4294967295ul,
     "state", false, ""},
    {"words after -- are the action's", {L"sim", L"--", L"status-text", L"--json", L"-x"}, true,
     true, false, 0, "status-text --json -x", false, ""},
    {"a word of one dash is a word", {L"sim", L"status-text", L"-"}, true, true, false, 0,
     "status-text -", false, ""},
    {"no action", {L"sim", L"--json"}, true, true, false, 0, "", true, ""},
    {"list", {L"sim", L"list", L"--json"}, true, true, true, 0, "list", true, ""},
    {"words after list", {L"sim", L"list", L"all", L"now"}, false, true, false, 0, "", false,
     "takes no words after list; got all now"},
    {"list with --pid", {L"sim", L"list", L"--pid", L"7"}, false, true, false, 0, "", false,
     "takes no --pid"},
    {"--pid without a value", {L"sim", L"state", L"--pid"}, false, true, false, 0, "", false,
     "--pid needs a process id"},
    {"--pid 0", {L"sim", L"state", L"--pid", L"0"}, false, true, false, 0, "", false,
     "--pid needs a process id"},
    {"--pid beyond 32 bits", {L"sim", L"state", L"--pid", L"4294967296"}, false, true, false, 0,
     "", false, "--pid needs a process id"},
    {"--pid of a sign", {L"sim", L"state", L"--pid", L"+5"}, false, true, false, 0, "", false,
     "--pid needs a process id"},
    {"a session's option", {L"sim", L"state", L"--installed"}, false, true, false, 0, "", false,
     "unknown option --installed"},
    {"sim not first is a script", {L"--json", L"sim"}, true, false, false, 0, "", true, ""},
};

TEST(SimOptions, AreParsedFromTheArgumentsAfterSim) {
  for (const OptionsCase& expected : kCases) {
    SCOPED_TRACE(expected.name);
    const ParsedOptions parsed = ParseOptions(expected.arguments);
    // Stops the test on a wrong verdict, since the checks below would otherwise read options from
    // a parse that failed.
    ASSERT_EQ(parsed.ok, expected.ok) << parsed.error;
    if (!expected.ok) {
      EXPECT_NE(parsed.error.find(expected.error_part), std::string::npos) << parsed.error;
      // For a refused row only the message is compared; its remote, list, process id, request and
      // json columns are not looked at.
      continue;
    }
    const torvane_cli::RemoteSim& remote = parsed.options.remote;
    EXPECT_EQ(remote.requested, expected.remote);
    EXPECT_EQ(remote.list, expected.list);
    EXPECT_EQ(remote.process_id, expected.process_id);
    EXPECT_EQ(remote.request, expected.request);
    EXPECT_EQ(parsed.options.json, expected.json);
    if (!expected.remote) {
      // In a session's row the script is the last argument, so {--json, sim} must give a script
      // named "sim".
      EXPECT_EQ(parsed.options.script, expected.arguments.back());
    }
  }
}

}  // namespace
