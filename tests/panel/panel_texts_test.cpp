// The panel's words for states, the pipe and the answers to actions, and its command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options.h"
#include "panel_texts.h"

namespace torvane_panel {
namespace {

// Checks the panel's texts and its command line without a window or a pipe. Answered and
// NotAnswered build by hand the PipeReply a request would bring back, and tables of cases pair
// such replies, or argument lists, with the exact result expected from the panel's functions.
PipeReply Answered(const std::string& answer) {
  PipeReply reply;
  reply.outcome = PipeReply::Outcome::kAnswered;
  reply.answer = answer;
  return reply;
}

// The error text matters for kFailed, whose message quotes it; the kNoPipe cases leave it empty.
PipeReply NotAnswered(PipeReply::Outcome outcome, const std::string& error = "") {
  PipeReply reply;
  reply.outcome = outcome;
  reply.error = error;
  return reply;
}

// `line` is the request as sent to the simulator; the expected text repeats it before the dash.
struct ActionCase {
  const char* line;
  PipeReply reply;
  const wchar_t* text;
};

TEST(PanelTexts, AnActionsResultSaysWhatBecameOfIt) {
  const ActionCase kCases[] = {
      {"jam", Answered(R"({"sim":"jam","ok":true})"), L"jam \u2014 ok"},
      {"take", Answered(R"({"sim":"take","ok":true,"taken":"1:3,5:0,10:1;1000:2"})"),
       L"take \u2014 ok, took 2013: 1000\u00d72, 10\u00d71, 1\u00d73"},
      {"take", Answered(R"({"sim":"take","ok":true,"taken":"1:0;1000:0"})"),
       L"take \u2014 ok, took nothing"},
      {"insert 1000:1",
       Answered(R"({"sim":"insert","ok":false,"error":"no deposit is running"})"),
       L"insert 1000:1 \u2014 refused: no deposit is running"},
      {"insert 5:1", Answered(R"({"sim":"insert","ok":false,"error":"\u91e3\u92ad"})"),
       L"insert 5:1 \u2014 refused: \u91e3\u92ad"},
      {"clear", NotAnswered(PipeReply::Outcome::kNoPipe), L"clear \u2014 no simulator answers"},
      {"clear", NotAnswered(PipeReply::Outcome::kFailed, "the pipe broke"),
       L"clear \u2014 failed: the pipe broke"},
      {"jam", Answered("garbage"),
       L"jam \u2014 unreadable answer (the answer is not a JSON object): garbage"},
  };
  for (const ActionCase& test : kCases) {
    SCOPED_TRACE(test.line);
    EXPECT_EQ(ActionResultText(test.line, test.reply), test.text);
  }
}

TEST(PanelTexts, StatesInWordsWithTheirNumbers) {
  EXPECT_EQ(DepositStatusText(1), L"running (1)");
  EXPECT_EQ(DepositStatusText(5), L"jammed (5)");
  // A number without a word is shown bare, with no parentheses.
  EXPECT_EQ(DepositStatusText(77), L"77");
  EXPECT_EQ(DeviceStatusText(31), L"jammed (31)");
  EXPECT_EQ(DeviceStatusText(0), L"ok (0)");
  EXPECT_EQ(ControlStateText("claimed", true), L"claimed (not enabled)");
  EXPECT_EQ(ControlStateText("open", false), L"open (not claimed)");
  EXPECT_EQ(ControlStateText("closed", false), L"closed");
  EXPECT_EQ(PipeStateText(L"\\\\.\\pipe\\torvane-sim", NotAnswered(PipeReply::Outcome::kNoPipe)),
            L"\\\\.\\pipe\\torvane-sim \u2014 no simulator runs here");
  // One click asks for a single piece, hence the count of 1.
  EXPECT_EQ(InsertRequest(10000), "insert 10000:1");
}

struct OptionsCase {
  std::vector<std::wstring> arguments;
  bool ok;
  const wchar_t* pipe;  // when ok
};

TEST(PanelOptions, PicksThePipeOrSaysWhatIsWrong) {
  // 4294967295 is the largest 32-bit value and is still accepted; one more is refused. "12x" must
  // not pass as 12, and a second --pid is an error, not an override.
  const OptionsCase kCases[] = {
      {{}, true, L"\\\\.\\pipe\\torvane-sim"},
      {{L"--pid", L"4242"}, true, L"\\\\.\\pipe\\torvane-sim-4242"},
      {{L"--pid", L"4294967295"}, true, L"\\\\.\\pipe\\torvane-sim-4294967295"},
      {{L"--pid", L"4294967296"}, false, nullptr},
      {{L"--pid", L"0"}, false, nullptr},
      {{L"--pid", L"-1"}, false, nullptr},
      {{L"--pid", L"12x"}, false, nullptr},
      {{L"--pid"}, false, nullptr},
      {{L"--pid", L"1", L"--pid", L"2"}, false, nullptr},
      {{L"--colour"}, false, nullptr},
  };
  for (const OptionsCase& test : kCases) {
    // Serves only the trace. Narrowing character by character works because the arguments in the
    // table are plain ASCII.
    std::wstring joined;
    for (const std::wstring& argument : test.arguments) joined += argument + L" ";
    SCOPED_TRACE(std::string(joined.begin(), joined.end()));
    const ParsedOptions parsed = ParseOptions(test.arguments);
    ASSERT_EQ(parsed.ok, test.ok);
    if (test.ok) {
      EXPECT_EQ(PipeName(parsed.options), test.pipe);
    } else {
      EXPECT_FALSE(parsed.error.empty());
    }
  }
  // Checked apart from the table because help is a flag, not a choice of pipe.
  EXPECT_TRUE(ParseOptions({L"--help"}).options.help);
}

}  // namespace
}  // namespace torvane_panel
