// torvane.exe given lines it cannot carry out: each gets an error with its line number and what
// was expected, the session goes on to its end, and the exit status tells. Junk of every kind,
// waits and their time-outs, standard input, help.
#include <gtest/gtest.h>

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

using torvane_cli_test::NumberedCall;

// The line of the session's `id`th call, a checkChangerStatus without a device.
std::string Check(size_t id) {
  return NumberedCall(
      CallLine(catalogue::kCheckChangerStatus, R"("args":null,"reply":{"success":-1}})"), id);
}

// The error line for line `number`; fails the test when `line` is not one or lacks `part`.
void ExpectError(const std::string& line, size_t number, const std::string& part) {
  // Parsed without exceptions, so text that is not JSON fails the assertion below with the line
  // shown. A failed ASSERT leaves only this helper; the calling test goes on.
  json parsed = json::parse(line, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << line;
  EXPECT_EQ(parsed["line"], number) << line;
  ASSERT_TRUE(parsed["error"].is_string()) << line;
  EXPECT_NE(parsed["error"].get<std::string>().find(part), std::string::npos) << line;
}

TEST(BadLines, EachIsReportedWithItsNumberAndTheSessionGoesOn) {
  RunResult run = RunTorvane({L"--json", L"--no-device"},
                             "# a session with mistakes\n"
                             "checkChangerStatus\n"
                             "\n"
                             "dispense-change {}\n"
                             "checkChangerStatus\n"
                             "dispenseChange {\"dispense\": }\n"
                             "wait soon please\n"
                             "sim state\n"
                             "help me\n"
                             "checkChangerStatus\n");
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 1u);
  ASSERT_EQ(run.out_lines.size(), 8u) << run.out;
  EXPECT_EQ(run.out_lines[0], Check(1));
  ExpectError(run.out_lines[1], 4, "expected a method name");
  EXPECT_EQ(run.out_lines[2], Check(2));
  // The column counts from 1 over the whole line, not from the start of the JSON: the method name
  // takes 14 columns, the opening brace is at 16, and the closing brace found in place of a value
  // is at 29.
  ExpectError(run.out_lines[3], 6, "arguments of dispenseChange; at column 29");
  ExpectError(run.out_lines[4], 7, "expected `wait MS` or `wait EVENT [MS]`");
  ExpectError(run.out_lines[5], 8, "no simulator (it runs with --no-device)");
  ExpectError(run.out_lines[6], 9, "expected nothing after `help`");
  EXPECT_EQ(run.out_lines[7], Check(3));
}

TEST(BadLines, ReadableErrorsNameTheLine) {
  RunResult run = RunTorvane({L"--no-device"}, "checkChangerStatus\n\nbad{\n");
  EXPECT_EQ(run.exit_code, 1u);
  ASSERT_EQ(run.out_lines.size(), 2u) << run.out;
  EXPECT_EQ(run.out_lines[1].rfind("line 3: error: expected a method name", 0), 0u)
      << run.out_lines[1];
}

TEST(BadLines, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  // The literal is split after the mark because the "c" that follows is a hex digit and would be
  // read as part of the last escape.
  RunResult run = RunTorvane({L"--json", L"--no-device"},
                             "\xef\xbb\xbf" "checkChangerStatus\n");
  EXPECT_EQ(run.exit_code, 0u) << run.out;
  EXPECT_EQ(run.out_lines, std::vector<std::string>({Check(1)}));
}

// The second line holds only a carriage return and must count as blank, and the one after `wait 1`
// must not spoil its number; either mistake would add an error line and change the exit status.
TEST(BadLines, CrLfLineEndsAndALastLineWithoutOneAreLines) {
  RunResult run = RunTorvane({L"--json", L"--no-device"},
                             "checkChangerStatus\r\n\r\nwait 1\r\ncheckChangerStatus");
  EXPECT_EQ(run.exit_code, 0u) << run.out;
  EXPECT_EQ(run.out_lines, std::vector<std::string>({Check(1), Check(2)}));
}

// Junk: each junk line is one error line, and the good line after it is still answered.
TEST(Junk, NothingCrashesAndEveryLineIsAnswered) {
  // All byte values but two, on one line: a newline would split it, and the zero byte has an entry
  // of its own below.
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) {
    if (byte != '\n') every_byte += static_cast<char>(byte);
  }
  const std::vector<std::string> junk = {
      every_byte,
      std::string("\0\0\0", 3),
      std::string("\x1a") + catalogue::kCheckChangerStatus,  // the Ctrl-Z that ends text-mode input
      std::string("\xef\xbb\xbf") + catalogue::kCheckChangerStatus,  // a byte-order mark
      "\xff\xfe\x00x",
      "checkChangerStatus " + std::string(200000, '['),
      "checkChangerStatus " + std::string(100000, '{'),
      "checkChangerStatus [" + std::string(5000, '9') + "]",
      "checkChangerStatus {\"a\": 1e99999}",
      "checkChangerStatus \"\xc3\x28\"",
      "checkChangerStatus {\"a\":1}{\"b\":2}",
      "wait \x01",
      "sim \x7f",
      "\r",
      "#\xff comment is fine",
  };
  std::string script;
  for (const std::string& line : junk) script += line + "\ncheckChangerStatus\n";
  RunResult run = RunTorvane({L"--json", L"--no-device"}, script);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 1u) << run.err;
  // Lines "\r" and the comment are blank or skipped: no error line of their own.
  std::vector<json> lines = run.Json();
  // Output lines are sorted into errors and answers by their keys, not by position, since two of
  // the junk entries print nothing and shift what follows.
  size_t errors = 0;
  size_t checks = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    ASSERT_TRUE(lines[i].is_object()) << "line " << i << " of the output is not JSON";
    if (lines[i].contains("error") && lines[i].contains("line")) {
      ++errors;
      // Every junk line is the odd one: 1, 3, 5...
      EXPECT_EQ(lines[i]["line"].get<size_t>() % 2, 1u) << lines[i].dump();
    } else {
      // Counted up before the comparison, so the nth answer must carry id n: a junk line that used
      // up an id would make the next check fail.
      ++checks;
      EXPECT_EQ(run.out_lines[i], Check(checks));
    }
  }
  // With 15 entries, 13 give an error and all 15 good lines are answered. An entry added above
  // that is blank or a comment changes the 2.
  EXPECT_EQ(errors, junk.size() - 2);
  EXPECT_EQ(checks, junk.size());
}

// Control bytes and bytes that are not valid UTF-8 are shown as \x escapes. The last check makes
// sure that no raw escape byte reaches the output, where a terminal would act on it.
TEST(Junk, ReadableOutputEscapesIt) {
  RunResult run = RunTorvane({L"--no-device"}, std::string("\x1b[31m\xff\x01\n"));
  EXPECT_EQ(run.exit_code, 1u);
  ASSERT_EQ(run.out_lines.size(), 1u) << run.out;
  EXPECT_NE(run.out_lines[0].find(R"("\x1b[31m\xff\x01")"), std::string::npos) << run.out;
  EXPECT_EQ(run.out_lines[0].find('\x1b'), std::string::npos);
}

// The text alone is 3145728 bytes, three times the limit. Exactly two output lines show that the
// remainder is dropped up to its newline, not read as further lines, and that the next line is
// still carried out.
TEST(Junk, AVeryLongLineIsAnErrorAndTheRestOfItIsSkipped) {
  std::string script = "checkChangerStatus {\"s\": \"" + std::string(3 * 1024 * 1024, 'x') +
                       "\"}\ncheckChangerStatus\n";
  RunResult run = RunTorvane({L"--json", L"--no-device"}, script);
  EXPECT_EQ(run.exit_code, 1u);
  ASSERT_EQ(run.out_lines.size(), 2u) << run.out.substr(0, 400);
  ExpectError(run.out_lines[0], 1, "longer than 1048576 bytes");
  EXPECT_EQ(run.out_lines[1], Check(1));
}

// The text is 524288 bytes, half the limit, and must come back whole in the echoed arguments. An
// unknown but well-formed method name is no bad line: it is answered with notImplemented, and the
// exit status stays 0.
TEST(Junk, ALongLineWithinTheLimitIsCarriedOut) {
  std::string text(512 * 1024, 'x');
  RunResult run = RunTorvane({L"--json", L"--no-device"},
                             "noSuchMethod {\"s\": \"" + text + "\"}\n");
  EXPECT_EQ(run.exit_code, 0u);
  ASSERT_EQ(run.out_lines.size(), 1u);
  EXPECT_EQ(run.out_lines[0], R"({"call":"noSuchMethod","args":{"s":")" + text +
                                  R"("},"id":1,"reply":{"notImplemented":true}})");
}

// The escapes are the UTF-8 bytes of the heading's rule and the reply's arrow. An empty line comes
// before the second heading but not before the first, and the quotes in a heading are printed as
// they are.
TEST(Headings, AreShownToAPersonAndLeftOutOfJson) {
  const char script[] = "## Opening\ncheckChangerStatus\n## Closing \"now\"\ncheckChangerStatus\n";
  RunResult readable = RunTorvane({L"--no-device"}, script);
  EXPECT_EQ(readable.exit_code, 0u);
  EXPECT_EQ(readable.out_lines,
            std::vector<std::string>({"\xe2\x94\x80\xe2\x94\x80 Opening",
                                      "checkChangerStatus                \xe2\x86\x92 -1", "",
                                      "\xe2\x94\x80\xe2\x94\x80 Closing \"now\"",
                                      "checkChangerStatus                \xe2\x86\x92 -1"}));
  RunResult json_run = RunTorvane({L"--json", L"--no-device"}, script);
  EXPECT_EQ(json_run.out_lines, std::vector<std::string>({Check(1), Check(2)}));
}

// Checks that both waits are accepted, zero included, and add no output; the time they take is not
// measured.
TEST(Wait, PumpsForTheTimeAndPrintsNothing) {
  RunResult run = RunTorvane({L"--json", L"--no-device"}, "wait 150\nwait 0\n");
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_TRUE(run.out_lines.empty()) << run.out;
}

// A name that no event has is an error at once, not after the wait's time.
TEST(Wait, ForAnUnknownEventIsAnErrorOfTheLine) {
  // The wait asks for an hour, so a name checked only after the time had passed would hold the run
  // up that long.
  RunResult run = RunTorvane({L"--json", L"--no-device"},
                             "wait DataEvnt 3600000\ncheckChangerStatus\n");
  EXPECT_EQ(run.exit_code, 1u);
  ASSERT_EQ(run.out_lines.size(), 2u) << run.out;
  EXPECT_EQ(run.out_lines[0],
            R"({"line":1,"error":"unknown event \"DataEvnt\": expected DataEvent, DirectIOEvent or StatusUpdateEvent"})");
  EXPECT_EQ(run.out_lines[1], Check(1));
}

// A time-out counts as an error for the exit status, but the session goes on. A given 0 is kept as
// the time and named in the message, not replaced by a default.
TEST(Wait, ForAnEventThatNeverComesTimesOut) {
  RunResult run = RunTorvane({L"--json", L"--no-device"},
                             "wait DataEvent 200\ncheckChangerStatus\nwait StatusUpdateEvent 0\n");
  EXPECT_EQ(run.exit_code, 1u);
  ASSERT_EQ(run.out_lines.size(), 3u) << run.out;
  ExpectError(run.out_lines[0], 1, "no DataEvent arrived within 200 ms");
  EXPECT_EQ(run.out_lines[1], Check(1));
  ExpectError(run.out_lines[2], 3, "no StatusUpdateEvent arrived within 0 ms");
}

// The exact comparison is what rules out a prompt: its text would show up in the output lines.
TEST(Input, StandardInputIsReadWithoutAPrompt) {
  RunOptions options;
  options.script_on_stdin = true;
  RunResult run = RunTorvane({L"--json", L"--no-device"}, "checkChangerStatus\nwait 10\n"
                             "checkChangerStatus\n", options);
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(run.out_lines, std::vector<std::string>({Check(1), Check(2)}));
}

// The line after `quit` would be an error and make the exit status 1, so a status of 0 with one
// answer shows that nothing past it was carried out.
TEST(Input, QuitEndsTheSession) {
  RunResult run = RunTorvane({L"--json", L"--no-device"},
                             "checkChangerStatus\nquit\nno such line\ncheckChangerStatus\n");
  EXPECT_EQ(run.exit_code, 0u) << run.out;
  EXPECT_EQ(run.out_lines, std::vector<std::string>({Check(1)}));
}

TEST(Help, ListsEveryKindOfLine) {
  RunResult run = RunTorvane({L"--no-device"}, "help\n");
  EXPECT_EQ(run.exit_code, 0u);
  for (const char* part : {"METHOD [JSON]", "sim ACTION", "wait MS", "wait EVENT [MS]", "quit",
                           catalogue::kDispenseChange, "StatusUpdateEvent"}) {
    EXPECT_NE(run.out.find(part), std::string::npos) << part;
  }
  // With --json the whole help is a single line, an object whose "help" is an array.
  RunResult json_run = RunTorvane({L"--json", L"--no-device"}, "help\n");
  ASSERT_EQ(json_run.out_lines.size(), 1u);
  EXPECT_TRUE(json::parse(json_run.out_lines[0])["help"].is_array());
}

}  // namespace
