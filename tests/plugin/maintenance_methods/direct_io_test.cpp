// DirectIOMethod, the one routine that runs a vendor DirectIO command and answers with its integer
// reply, through every method that uses it; and the outside mode: the exit, the count and the
// cash text as the control receives them.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "call_case.h"
#include "call_lines.h"
#include "line_matchers.h"
#include "method_catalogue.h"
#include "plugin_session.h"
#include "without_control_case.h"

namespace torvane_test {
namespace {

using engine_driver::MethodReply;
using flutter::EncodableList;
using flutter::EncodableValue;
using testing::ElementsAre;
using testing::ElementsAreArray;

// A method that hands its command to DirectIOMethod.
struct Caller {
  const char* method;
  EncodableValue arguments;
  // Goes out as the first DirectIO argument and also selects the routine's own lines, so 26 is
  // expected in "DirectIOMethod26start 。。" too.
  long command;
  long data;
  std::string text;                  // the string the control receives, as DirectIO prints it
  std::vector<std::string> before;   // control calls the method makes before DirectIO
  LineMatchers lines;                // the method's own lines before the routine's
};

// One row per method under test. The two outside dispensing methods are the rows that set
// CurrentExit first. Of these, dispenseChangeOutside passes its count as the data (3) and
// dispenseCashOutside passes its cash text as the string; the other rows send 0 and an empty
// string.
std::vector<Caller> Callers() {
  return {
      {catalogue::kStartSupply, EncodableValue(), 26, 0, "", {},
       {"DirectIO CHAN_DI_SUPPLY start 。。 "}},
      {catalogue::kCountClear, EncodableValue(), 19, 0, "", {}, {}},
      {catalogue::kReset, EncodableValue(), 1, 0, "", {}, {}},
      {"beginDepositOutside", EncodableValue(), 27, 0, "", {}, {}},
      {"beginCashReturn", EncodableValue(), 30, 0, "", {}, {}},
      {"dispenseChangeOutside", Args({{"count", Int(3)}}), 28, 3, "", {"CurrentExit=1"},
       {"count : 3"}},
      {"dispenseCashOutside", Args({{"cashInfo", Text("1000:2,500:1;10000:1")}}), 29, 0,
       "1000:2,500:1;10000:1", {"CurrentExit=1"}, {"cashInfo : 1000:2,500:1;10000:1"}},
  };
}

// Builds the entry expected in the fake's call log, where the string stands between quotes: the
// count row gives DirectIO(28, 3, "").
std::string DirectIOCall(const Caller& caller) {
  return "DirectIO(" + std::to_string(caller.command) + ", " + std::to_string(caller.data) +
         ", \"" + caller.text + "\")";
}

// An outcome of the command, and how DirectIOMethod answers it.
struct Outcome {
  const char* name;
  long result;
  // May be shorter than extended_reads: {215} with two reads expects 215 both times, so the last
  // value has to repeat. If the second read gave 0, the reply would be 114, as in the row {215,
  // 0}.
  std::vector<long> extended;  // successive ResultCodeExtended reads
  size_t extended_reads;
  // Built from the result itself unless that is 114; then the last extended read answers, and 114
  // stands only where that read gives 0.
  MethodReply reply;
  std::optional<std::string> line;  // written after the reply
};

// Crosses the 7 callers with the 13 outcomes, so a caller that handled a result by itself instead
// of leaving it to the routine would fail here.
TEST(DirectIOMethod, AnswersEveryOutcomeThroughEveryCaller) {
  // Only 114 leads to a read of ResultCodeExtended. 201 and 204 are answered from the first read;
  // other codes are read again and the second value counts, so {206, 306} replies 306. The spare
  // values are traps: a needless second read in {201, 1} would reply 1, and the 201 in the rows
  // with 0 reads would show up if it were read at all.
  const std::vector<Outcome> outcomes = {
      {"success", 0, {201}, 0, IntegerReply(0), std::nullopt},
      {"over-dispense", 114, {201, 1}, 1, IntegerReply(201), "OPOS_ECHAN_OVERDISPENSE"},
      {"over", 114, {204, 1}, 1, IntegerReply(204), "OPOS_ECHAN_OVER"},
      {"set error 206: the second read answers", 114, {206, 306}, 2, IntegerReply(306),
       "OPOS_ECHAN_SETERROR"},
      {"set error 207: the second read answers", 114, {207, 307}, 2, IntegerReply(307),
       "OPOS_ECHAN_SETERROR"},
      {"set error 215", 114, {215}, 2, IntegerReply(215), "OPOS_ECHAN_SETERROR"},
      {"set error whose second read is 0", 114, {215, 0}, 2, IntegerReply(114),
       "OPOS_ECHAN_SETERROR"},
      {"another extended code", 114, {203}, 2, IntegerReply(203), std::nullopt},
      {"another extended code: the second read answers", 114, {203, 303}, 2, IntegerReply(303),
       std::nullopt},
      {"extended 0 twice: the failure stands", 114, {0}, 2, IntegerReply(114), std::nullopt},
      {"illegal: no extended code read", 106, {201}, 0, IntegerReply(106), std::nullopt},
      {"another failure", 111, {201}, 0, IntegerReply(111), std::nullopt},
      {"a negative result", -1, {201}, 0, IntegerReply(-1), std::nullopt},
  };
  for (const Caller& caller : Callers()) {
    for (const Outcome& outcome : outcomes) {
      SCOPED_TRACE(std::string(caller.method) + ": " + outcome.name);
      std::vector<std::string> calls = caller.before;
      calls.push_back(DirectIOCall(caller));
      // Appends one log entry per expected read, and nothing when extended_reads is 0.
      calls.insert(calls.end(), outcome.extended_reads, "ResultCodeExtended");
      const std::string k = std::to_string(caller.command);
      // A fresh copy for each outcome, because the routine's lines are appended to it; the
      // caller's own lines must stay in front, since they are written before DirectIO runs.
      LineMatchers lines = caller.lines;
      lines.push_back(testing::Eq("DirectIOMethod" + k + "start 。。"));
      // The end line carries the raw DirectIO result and not the reply: with 114 and extended code
      // 201 it ends in 114 while the method replies 201.
      lines.push_back(testing::Eq("DirectIOMethod" + k + " end 。。 " +
                                  std::to_string(outcome.result)));
      if (outcome.line) lines.push_back(testing::Eq(*outcome.line));

      // A new session per pair keeps scripted results and logged calls of one outcome out of the
      // next.
      PluginSession session;
      RunCallCase(session, {caller.method, caller.arguments,
                            [&](fake::FakeCashChanger& control) {
                              control.SetResult("DirectIO", outcome.result);
                              control.SetResults("ResultCodeExtended", outcome.extended);
                            },
                            outcome.reply, calls, LineMatchers(EntryLines(caller.method), lines),
                            // The four lines are written once, by the DirectIO call itself.
                            DirectIOLines(caller.command, caller.data, caller.text)});
    }
  }
}

// The control may replace the string it was given; the routine releases what it got back, and
// the next call starts again from the caller's own string.
TEST(DirectIOMethod, ReleasesTheStringTheControlGaveBack) {
  for (const Caller& caller : Callers()) {
    SCOPED_TRACE(caller.method);
    PluginSession session(ControlSetup::kFake, [&](fake::FakeCashChanger& control) {
      control.SetResult("DirectIO", 0);
      // Replaces the data as well as the string for this command. The expected reply stays 0,
      // which shows that the answer comes from the DirectIO result and not from the data handed
      // back.
      control.SetDirectIOOut(caller.command, 12345, std::wstring(L"replaced by the control"));
    });
    std::vector<std::string> calls = caller.before;
    calls.push_back(DirectIOCall(caller));
    // Both rounds share one session and expect identical calls and output, so a 12345 or a
    // replaced text kept from the first round would show up in the second.
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      const CallOutcome call = session.Call(caller.method, caller.arguments);
      EXPECT_EQ(call.reply, IntegerReply(0));
      EXPECT_EQ(call.calls, calls);
      EXPECT_EQ(call.out_lines, DirectIOLines(caller.command, caller.data, caller.text));
    }
  }
}

TEST(DirectIOMethod, CallersThatTakeNoArgumentsIgnoreAnyTheyGet) {
  // A map with keys that other methods do read, a bare string and a list, so neither the type nor
  // the content of the argument may matter.
  const std::vector<EncodableValue> arguments = {
      Args({{"count", Int(5)}, {"cashInfo", Text("1:1")}, {"pData", Int(7)}}),
      Text("ignored"),
      EncodableValue(EncodableList{Int(1), Int(2)}),
  };
  for (const Caller& caller : Callers()) {
    // A non-empty before list marks exactly the two rows that take arguments; a new caller that
    // reads arguments without such a call would need its own exclusion here.
    if (!caller.before.empty()) continue;  // the outside dispensing methods read theirs
    for (const EncodableValue& value : arguments) {
      SCOPED_TRACE(std::string(caller.method) + " with " + engine_driver::Describe(value));
      PluginSession session(ControlSetup::kFake);
      const CallOutcome call = session.Call(caller.method, value);
      EXPECT_EQ(call.reply, IntegerReply(0));
      // The row's own data 0 and empty text are expected, so a 5, a 7 or "1:1" leaking through
      // from the arguments would change the logged call.
      EXPECT_THAT(call.calls, ElementsAre(DirectIOCall(caller)));
    }
  }
}

TEST(DispenseChangeOutside, SelectsTheFirstExitAndSendsTheCountUnchanged) {
  // Zero, negative and extreme counts must reach the control too: the method neither rejects nor
  // clamps them. Windows long has 32 bits, so both limits fit the DirectIO data.
  const std::vector<int32_t> counts = {3, 0, -1, std::numeric_limits<int32_t>::max(),
                                       std::numeric_limits<int32_t>::min()};
  for (const int32_t count : counts) {
    SCOPED_TRACE(count);
    PluginSession session;
    const CallOutcome call = session.Call("dispenseChangeOutside", Args({{"count", Int(count)}}));
    const std::string n = std::to_string(count);
    EXPECT_EQ(call.reply, IntegerReply(0));
    // The order matters: the exit is selected before the command that dispenses.
    EXPECT_THAT(call.calls, ElementsAre("CurrentExit=1", "DirectIO(28, " + n + ", \"\")"));
    EXPECT_THAT(call.err_lines,
                ElementsAreArray(LineMatchers(
                    CallLines("dispenseChangeOutside", {"dispenseChangeOutside called 。。"}),
                    {"count : " + n, "DirectIOMethod28start 。。", "DirectIOMethod28 end 。。 0"})));
    EXPECT_EQ(call.out_lines, DirectIOLines(28, count, ""));
  }
}

// The text up to its first NUL, read in the given code page.
std::wstring Decode(UINT code_page, const std::string& bytes) {
  // Going through c_str() is what cuts the text at its first NUL: the 7 bytes of the embedded NUL
  // case become "500:1".
  const char* text = bytes.c_str();
  // A length of -1 makes the returned size count the terminating NUL, so an empty text gives 1 and
  // only a failed conversion gives 0.
  const int size = ::MultiByteToWideChar(code_page, 0, text, -1, nullptr, 0);
  if (size < 1) return L"<not convertible>";
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(code_page, 0, text, -1, &wide[0], size);
  // Drops that terminator, which would otherwise be part of the string and break comparisons:
  // "500:1" converts to 6 characters and keeps 5.
  wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

// "dispenseCashOutside" hands its text to the control read as UTF-8, as dispenseCash does, up to
// an embedded NUL; the DirectIO line "pString: " prints that text in UTF-8. The texts beyond ASCII
// would read otherwise in the ANSI code page.
TEST(DispenseCashOutside, SendsTheCashTextInUtf8AsDispenseCashDoes) {
  struct TextCase {
    const char* name;
    std::string bytes;
    bool ascii;
  };
  // The yen literal is split because a hex escape would swallow the digits after it. The embedded
  // NUL case needs its explicit length of 7, as a plain literal would end at the NUL.
  const std::vector<TextCase> texts = {
      {"ascii", "1000:2,500:1;10000:1", true},
      {"empty", "", true},
      {"yen sign in UTF-8", "\xC2\xA5" "1000:1", false},
      {"kanji in UTF-8", "1000:1\xE5\x86\x86", false},
      {"embedded NUL", std::string("500:1\0" "9", 7), true},
  };
  for (const TextCase& text : texts) {
    SCOPED_TRACE(text.name);
    const std::wstring ansi = Decode(CP_ACP, text.bytes);
    const std::wstring utf8 = Decode(CP_UTF8, text.bytes);
    if (text.ascii) {
      EXPECT_EQ(ansi, utf8);
    } else {
      // When both code pages decode the bytes alike, the case cannot tell which one the plugin
      // used, so the test stops here instead of passing without proof.
      ASSERT_NE(ansi, utf8) << "the ANSI code page of this prefix reads UTF-8 as UTF-8";
    }

    PluginSession session;
    const CallOutcome outside =
        session.Call("dispenseCashOutside", Args({{"cashInfo", Text(text.bytes)}}));
    EXPECT_EQ(outside.reply, IntegerReply(0));
    // Must be an ASSERT, since the next check indexes into the calls.
    ASSERT_EQ(outside.calls.size(), 2u);
    EXPECT_EQ(outside.calls[0], "CurrentExit=1");
    // Compares the wide text the control received, which shows the decoding directly.
    EXPECT_EQ(session.control().ReceivedStrings("DirectIO"), std::vector<std::wstring>{utf8});
    EXPECT_EQ(outside.out_lines, DirectIOLines(29, 0, text.bytes.c_str()));

    const CallOutcome cash =
        session.Call(catalogue::kDispenseCash, Args({{"cashCounts", Text(text.bytes)}}));
    // The reply is expected to echo all the bytes given, including those after a NUL, although the
    // control receives only the part before it.
    EXPECT_EQ(cash.reply, StatusMapReply(0, Text(text.bytes), "Success"));
    EXPECT_EQ(session.control().ReceivedStrings("DispenseCash"), std::vector<std::wstring>{utf8});
  }
}

// The two methods without arguments answer with an error, while the two dispensing ones reply -1
// as a normal result. Leaving out their arguments gives the same -1, so callers cannot tell the
// two situations apart.
TEST(OutsideMode, WithoutControlAnswersNotInitialized) {
  RunWithoutControlCases({
      {"beginDepositOutside", EncodableValue(), NotInitializedError()},
      {"beginCashReturn", EncodableValue(), NotInitializedError()},
      {"dispenseChangeOutside", Args({{"count", Int(3)}}), IntegerReply(-1)},
      {"dispenseChangeOutside", EncodableValue(), IntegerReply(-1)},
      {"dispenseCashOutside", Args({{"cashInfo", Text("1000:1")}}), IntegerReply(-1)},
      {"dispenseCashOutside", EncodableValue(), IntegerReply(-1)},
  });
}

}  // namespace
}  // namespace torvane_test
