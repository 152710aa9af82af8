// torvane.exe without a cash changer (--no-device): the JSON forms of calls and replies, every
// method's not-initialized reply through the command, the readable form, and the trace lines kept
// off standard output.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "method_catalogue.h"
#include "torvane_run.h"

namespace {

using nlohmann::json;
using torvane_cli_test::RunResult;
using torvane_cli_test::RunTorvane;

// Each test feeds one script to the command in a single process and compares its output with
// replies prepared here. The shared constants hold the three shapes a refusal can take without a
// control: an error, a status map and a bare integer. A table built from the catalogue pairs
// methods with their replies; the first test turns it into a script, then walks output and table
// side by side. The later tests use fixed scripts and look at exact text, alignment and where
// trace lines land. Where replies are matched by index, output line i has to belong to script line
// i.
const json kNotInitializedError = {
    {"error", {{"code", "Cash Changer not initialized"}, {"message", nullptr}, {"details", nullptr}}}};
const json kNotInitializedMap = {
    {"success", {{"code", -1}, {"message", "Cash Changer not initialized"}, {"value", 0}}}};
// The double braces matter: nlohmann reads a list of pairs that start with a string as an object,
// here {"success":-1}. With single braces the same words would become the array ["success",-1].
const json kNotInitializedInteger = {{"success", -1}};

struct MethodReply {
  // This keeps the catalogue's pointer and copies no text, so the name must live as long as the
  // static table below.
  const char* method;
  json reply;
};

// Every method of the catalogue, with the reply it gives without a control, called without
// arguments; but getPlatformVersion, whose text is the Windows version's
// (JsonCalls.PlatformVersionIsASuccessString).
const std::vector<MethodReply>& EveryMethod() {
  // Built on the first call and kept for the process, so repeated calls return the same vector and
  // an index means the same method in the script and in the checks.
  static const std::vector<MethodReply> methods = [] {
    // What the methods that need no control answer.
    const std::map<std::string, json> runs = {
        {catalogue::kSetEventsListener, {{"success", nullptr}}},
        {catalogue::kRemoveEventsListener, {{"success", nullptr}}},
        {catalogue::kUseDeviceThread,
         {{"error", {{"code", "param error"}, {"message", nullptr}, {"details", nullptr}}}}},
    };
    std::vector<MethodReply> replies;
    for (const catalogue::Method& method : catalogue::Methods()) {
      // A refusal depends only on the method's category in the catalogue, so a new method in one
      // of the first three categories gets its expected reply here without an edit.
      switch (method.without_control) {
        case catalogue::WithoutControl::kNotInitializedError:
          replies.push_back({method.name, kNotInitializedError});
          break;
        case catalogue::WithoutControl::kNotInitializedStatusMap:
          replies.push_back({method.name, kNotInitializedMap});
          break;
        case catalogue::WithoutControl::kNotInitializedInteger:
          replies.push_back({method.name, kNotInitializedInteger});
          break;
        case catalogue::WithoutControl::kRuns: {
          // Methods that run without a control have no common reply and are looked up by name. One
          // that is not in the map is left out of the table; the coverage loop in the next test
          // then fails and names it, except for getPlatformVersion, which that loop skips.
          const auto found = runs.find(method.name);
          if (found != runs.end()) replies.push_back({method.name, found->second});
          break;
        }
      }
    }
    return replies;
  }();
  return methods;
}

// Works in two passes: first it proves that the table covers the catalogue, then it runs the table
// as one script. Without the first pass a method with no expected reply would simply not be
// called, and the test would still pass.
TEST(NoDevice, EveryMethodGivesItsNotInitializedReply) {
  // Every method of the catalogue is called, but getPlatformVersion.
  for (const catalogue::Method& method : catalogue::Methods()) {
    if (method.name == std::string(catalogue::kGetPlatformVersion)) continue;
    bool called = false;
    for (const MethodReply& reply : EveryMethod()) {
      // The std::string on the right makes this a comparison of text; two plain char pointers
      // would be compared by address.
      called = called || reply.method == std::string(method.name);
    }
    EXPECT_TRUE(called) << "no reply given here for " << method.name;
  }
  std::string script;
  for (const MethodReply& method : EveryMethod()) script += std::string(method.method) + "\n";
  RunResult run = RunTorvane({L"--json", L"--no-device"}, script);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  std::vector<json> lines = run.Json();
  // Must stop the test on a mismatch, because the loop below indexes the table by output line and
  // extra lines would read past its end.
  ASSERT_EQ(lines.size(), EveryMethod().size()) << run.out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const MethodReply& method = EveryMethod()[i];
    // Compared as parsed JSON, so key order and spacing do not count here. The id is the call's
    // place in the script starting at 1: the first line, i = 0, has id 1.
    EXPECT_EQ(lines[i], json({{"call", method.method},
                              {"args", nullptr},
                              {"id", i + 1},
                              {"reply", method.reply}}))
        << method.method;
  }
}

// The expected text is written without the call's id, which depends on the row's place in the
// table; NumberedCall puts it in when the lines are compared. Rows can therefore be added or moved
// without renumbering.
struct CallCase {
  const char* name;
  std::string line;
  std::string expected;  // the output line, exactly
};

// One session for every case, so that the table costs one process.
TEST(JsonCalls, EachLineGivesItsExactJsonLine) {
  using catalogue::kCheckChangerStatus;
  using catalogue::kCloseCashChanger;
  using catalogue::kDispenseChange;
  using catalogue::kGetCashBalance;
  using catalogue::kSetEventsListener;
  using torvane_cli_test::CallLine;
  // A std::string, so that the rows can append their JSON with +, which two string literals or
  // char pointers do not allow.
  const std::string dispense = kDispenseChange;
  // Arguments are echoed in "args" as they were understood. 4294967296 is 2^32 and the negative
  // number is the lowest int64, so both show that nothing is cut to 32 bits. In EveryKind the keys
  // are given as z, a, m and come back sorted as a, m, z, while -0.0 keeps its sign and its
  // fraction. A typed null prints the same "args":null as no argument at all.
  const std::vector<CallCase> cases = {
      {"NoArguments", kCloseCashChanger,
       CallLine(
           kCloseCashChanger,
           R"("args":null,"reply":{"error":{"code":"Cash Changer not initialized","message":null,"details":null}}})")},
      {"SuccessNull", kSetEventsListener,
       CallLine(kSetEventsListener, R"("args":null,"reply":{"success":null}})")},
      {"NotImplemented", "noSuchMethod",
       R"({"call":"noSuchMethod","args":null,"reply":{"notImplemented":true}})"},
      {"NameCaseCounts", "OpenCashChanger",
       R"({"call":"OpenCashChanger","args":null,"reply":{"notImplemented":true}})"},
      {"MapArgument", dispense + R"( {"dispense": 630})",
       CallLine(
           dispense,
           R"("args":{"dispense":630},"reply":{"success":{"code":-1,"message":"Cash Changer not initialized","value":0}}})")},
      {"Int64Argument", dispense + R"( {"dispense": 4294967296})",
       CallLine(
           dispense,
           R"("args":{"dispense":4294967296},"reply":{"success":{"code":-1,"message":"Cash Changer not initialized","value":0}}})")},
      {"Int64Negative", dispense + R"( {"dispense": -9223372036854775808})",
       CallLine(
           dispense,
           R"("args":{"dispense":-9223372036854775808},"reply":{"success":{"code":-1,"message":"Cash Changer not initialized","value":0}}})")},
      {"EveryKind",
       R"(noSuchMethod {"z": [1, 2.5, "s", null, true, {"k": []}], "a": -0.0, "m": "日本"})",
       R"({"call":"noSuchMethod","args":{"a":-0.0,"m":"日本","z":[1,2.5,"s",null,true,{"k":[]}]},"reply":{"notImplemented":true}})"},
      {"ArgumentsNotAMap", std::string(kGetCashBalance) + " [1]",
       CallLine(
           kGetCashBalance,
           R"("args":[1],"reply":{"success":{"code":-1,"message":"Cash Changer not initialized","value":0}}})")},
      {"NullArgument", std::string(kCheckChangerStatus) + " null",
       CallLine(kCheckChangerStatus, R"("args":null,"reply":{"success":-1}})")},
  };
  std::string script;
  for (const CallCase& c : cases) script += c.line + "\n";
  RunResult run = RunTorvane({L"--json", L"--no-device"}, script);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  // Both vectors are indexed by i below, so a missing output line has to end the test here.
  ASSERT_EQ(run.out_lines.size(), cases.size()) << run.out;
  for (size_t i = 0; i < cases.size(); ++i) {
    // A comparison of strings, unlike the one in the NoDevice test: key order, spacing and the way
    // numbers are written all count.
    EXPECT_EQ(run.out_lines[i], torvane_cli_test::NumberedCall(cases[i].expected, i + 1))
        << cases[i].name;
  }
}

TEST(JsonCalls, PlatformVersionIsASuccessString) {
  RunResult run =
      RunTorvane({L"--json", L"--no-device"}, std::string(catalogue::kGetPlatformVersion) + "\n");
  ASSERT_EQ(run.out_lines.size(), 1u) << run.out;
  // Left non-const on purpose of the lookups below: on a mutable value, [] adds a null for a
  // missing key, so a reply without "success" fails the is_string check. On a const value a
  // missing key is undefined behaviour.
  json line = json::parse(run.out_lines[0]);
  EXPECT_EQ(line["call"], catalogue::kGetPlatformVersion);
  // Has to come before get<std::string>(), which throws when the value is not a string.
  ASSERT_TRUE(line["reply"]["success"].is_string()) << run.out;
  // rfind with position 0 can match only at the start, so this is a prefix test; what follows
  // "Windows " differs from machine to machine.
  EXPECT_EQ(line["reply"]["success"].get<std::string>().rfind("Windows ", 0), 0u);
}

TEST(ReadableOutput, OneAlignedLinePerCall) {
  RunResult run = RunTorvane({L"--no-device"},
                             "openCashChanger\n"
                             "getCashBalance\n"
                             "dispenseChange {\"dispense\": 630}\n"
                             "noSuchMethod\n"
                             "checkChangerStatus\n"
                             "setEventsListener\n");
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  // The call's text is padded to 34 characters before the arrow (UTF-8 bytes e2 86 92). For
  // example, "dispenseChange {dispense: 630}" has 30 characters and gets 4 blanks, and
  // "openCashChanger" has 15 and gets 19.
  const std::vector<std::string> expected = {
      "openCashChanger                   \xe2\x86\x92 error \"Cash Changer not initialized\"",
      "getCashBalance                    \xe2\x86\x92 {code: -1, message: \"Cash Changer not "
      "initialized\", value: 0}",
      "dispenseChange {dispense: 630}    \xe2\x86\x92 {code: -1, message: \"Cash Changer not "
      "initialized\", value: 0}",
      "noSuchMethod                      \xe2\x86\x92 not implemented",
      "checkChangerStatus                \xe2\x86\x92 -1",
      "setEventsListener                 \xe2\x86\x92 null",
  };
  EXPECT_EQ(run.out_lines, expected) << run.out;
}

TEST(TraceLines, GoToStandardErrorOnly) {
  RunResult run = RunTorvane({L"--json", L"--no-device"}, "openCashChanger\ngetCashBalance\n");
  EXPECT_EQ(run.exit_code, 0u);
  // The plugin's own lines: its construction and the dispatcher's line per call.
  EXPECT_NE(run.err.find("TorvanePlugin construct"), std::string::npos) << run.err;
  // Looks for the second call of the script, so tracing has to go on after the first one.
  EXPECT_NE(run.err.find("method_call.method_name() = getCashBalance"), std::string::npos);
  // Standard output holds the session's JSON lines and nothing else.
  ASSERT_EQ(run.out_lines.size(), 2u) << run.out;
  for (const json& line : run.Json()) EXPECT_TRUE(line.is_object());
}

}  // namespace
