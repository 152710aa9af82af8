// "dispenseChange" and "dispenseCash" against the fake control: member calls, replies and trace
// in every outcome and for every argument error, and the exact text the control receives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_lines.h"
#include "method_case.h"
#include "plugin_session.h"

namespace torvane_test {
namespace {

using fake::FakeCashChanger;
using flutter::EncodableList;
using flutter::EncodableValue;

// Checks the two ways of paying out. dispenseChange selects an exit by writing CurrentExit and
// then pays an amount; dispenseCash passes on a text of counts and leaves the exit alone. Both
// answer a status map that echoes the requested amount or text, on failure too, and both read
// ResultCodeExtended only after 114. Bad arguments are answered before any member call. The last
// test opens its own sessions instead of using RunCases, because it also looks at the strings the
// fake control received.
TEST(DispenseChange, EachOutcome) {
  RunCases({
      {"pays out from the primary exit", "dispenseChange", Args({{"dispense", Int(1500)}}), {},
       {"CurrentExit=1", "DispenseChange(1500)"},
       StatusMapReply(0, EncodableValue(1500), "success"), {"DispenseChange result 。。 0"}, {}},
      {"other keys are ignored", "dispenseChange",
       Args({{"dispense", Int(730)}, {"cashCounts", Text("1:1")}}), {},
       {"CurrentExit=1", "DispenseChange(730)"},
       StatusMapReply(0, EncodableValue(730), "success"), {"DispenseChange result 。。 0"}, {}},
      {"0 still reaches the control", "dispenseChange", Args({{"dispense", Int(0)}}),
       [](FakeCashChanger& c) { c.SetResult("DispenseChange", 106); },
       {"CurrentExit=1", "DispenseChange(0)"}, StatusMapReply(106, EncodableValue(0), "failured"),
       {"DispenseChange result 。。 106"}, {}},
      {"106: the code itself, no extended read", "dispenseChange",
       Args({{"dispense", Int(1500)}}),
       [](FakeCashChanger& c) { c.SetResult("DispenseChange", 106); },
       {"CurrentExit=1", "DispenseChange(1500)"},
       StatusMapReply(106, EncodableValue(1500), "failured"), {"DispenseChange result 。。 106"},
       {}},
      {"114: the extended code", "dispenseChange", Args({{"dispense", Int(2000)}}),
       [](FakeCashChanger& c) {
         c.SetResult("DispenseChange", 114);
         // 201 replaces 114 in the reply only; the trace keeps the result DispenseChange gave. The
         // value stays 2000, the amount asked for, so it does not say that anything was paid out.
         c.SetResult("ResultCodeExtended", 201);
       },
       {"CurrentExit=1", "DispenseChange(2000)", "ResultCodeExtended"},
       StatusMapReply(201, EncodableValue(2000), "failured"), {"DispenseChange result 。。 114"},
       {}},
      {"114 with extended 0: still a failure, 114", "dispenseChange",
       Args({{"dispense", Int(2000)}}),
       [](FakeCashChanger& c) {
         c.SetResult("DispenseChange", 114);
         // Were this 0 passed on, a failed payout would be reported with the code of a successful
         // one; the reply keeps 114.
         c.SetResult("ResultCodeExtended", 0);
       },
       {"CurrentExit=1", "DispenseChange(2000)", "ResultCodeExtended"},
       StatusMapReply(114, EncodableValue(2000), "failured"), {"DispenseChange result 。。 114"},
       {}},
  });
}

// The trace number tells two causes apart: 2 when the arguments are not a map, 3 when the map has
// no int32 under "dispense". An int64 of 1500 counts as the second, whatever its value. The list
// of calls is empty, so CurrentExit must not be written either.
TEST(DispenseChange, ArgumentErrorsAnswerParamErrorWithoutCallingTheControl) {
  // The value is 0 here, not an echo, since no usable amount was read.
  const auto param_error = StatusMapReply(-1, EncodableValue(0), "param error");
  RunCases({
      {"no arguments (a null value): not a map", "dispenseChange", {}, {}, {}, param_error,
       {"dispenseChange param error 。。2"}, {}},
      {"a list: not a map", "dispenseChange", EncodableValue(EncodableList{Int(1500)}), {}, {},
       param_error, {"dispenseChange param error 。。2"}, {}},
      {"a bare integer: not a map", "dispenseChange", Int(1500), {}, {}, param_error,
       {"dispenseChange param error 。。2"}, {}},
      {"no \"dispense\"", "dispenseChange", Args({{"amount", Int(1500)}}), {}, {}, param_error,
       {"dispenseChange param error 。。3"}, {}},
      {"an int64 is never truncated", "dispenseChange", Args({{"dispense", Long(1500)}}), {}, {},
       param_error, {"dispenseChange param error 。。3"}, {}},
      {"a string", "dispenseChange", Args({{"dispense", Text("1500")}}), {}, {}, param_error,
       {"dispenseChange param error 。。3"}, {}},
      {"a null value", "dispenseChange", Args({{"dispense", EncodableValue()}}), {}, {},
       param_error, {"dispenseChange param error 。。3"}, {}},
  });
}

// The success text is "Success" with a capital, unlike dispenseChange's "success". Replies are
// compared exactly, so one shared constant for both methods would fail one of the two tests.
TEST(DispenseCash, EachOutcome) {
  // Two coins of 10, one of 100 and one bill of 1000, 1120 in all. The text is not summed or
  // reordered on its way: the call, the reply and the trace all hold it as written here.
  const std::string counts = "10:2,100:1;1000:1";
  RunCases({
      {"pays out the counts; the exit is not touched", "dispenseCash",
       Args({{"cashCounts", Text(counts)}}), {}, {"DispenseCash(\"10:2,100:1;1000:1\")"},
       StatusMapReply(0, Text(counts), "Success"),
       {"cashCounts : " + counts, "DispenseCash end 。。 0"}, {}},
      {"other keys are ignored", "dispenseCash",
       Args({{"cashCounts", Text(counts)}, {"dispense", Int(5)}}), {},
       {"DispenseCash(\"10:2,100:1;1000:1\")"}, StatusMapReply(0, Text(counts), "Success"),
       {"cashCounts : " + counts, "DispenseCash end 。。 0"}, {}},
      {"106: the code, the text echoed", "dispenseCash", Args({{"cashCounts", Text(counts)}}),
       [](FakeCashChanger& c) { c.SetResult("DispenseCash", 106); },
       {"DispenseCash(\"10:2,100:1;1000:1\")"}, StatusMapReply(106, Text(counts), "failured"),
       {"cashCounts : " + counts, "DispenseCash end 。。 106"}, {}},
      {"114: the extended code", "dispenseCash", Args({{"cashCounts", Text(counts)}}),
       [](FakeCashChanger& c) {
         c.SetResult("DispenseCash", 114);
         // The extended code takes the place of 114 in the reply, and the text is still echoed, so
         // the caller can tell which request failed.
         c.SetResult("ResultCodeExtended", 201);
       },
       {"DispenseCash(\"10:2,100:1;1000:1\")", "ResultCodeExtended"},
       StatusMapReply(201, Text(counts), "failured"),
       {"cashCounts : " + counts, "DispenseCash end 。。 114"}, {}},
      {"114 with extended 0: still a failure, 114", "dispenseCash",
       Args({{"cashCounts", Text(counts)}}),
       [](FakeCashChanger& c) {
         c.SetResult("DispenseCash", 114);
         // The same fallback as in dispenseChange: a 0 read after a failure does not turn it into
         // a success.
         c.SetResult("ResultCodeExtended", 0);
       },
       {"DispenseCash(\"10:2,100:1;1000:1\")", "ResultCodeExtended"},
       StatusMapReply(114, Text(counts), "failured"),
       {"cashCounts : " + counts, "DispenseCash end 。。 114"}, {}},
  });
}

// Anything that is not a map gives "map not found"; a map without text under "cashCounts" gives 2.
// Keys are case-sensitive, so "cashcounts" counts as missing.
TEST(DispenseCash, ArgumentErrorsAnswerParamErrorWithoutCallingTheControl) {
  // The value is the integer 0 even though this method's other replies carry text there, so a
  // caller has to look at the code before it uses the value.
  const auto param_error = StatusMapReply(-1, EncodableValue(0), "param error");
  RunCases({
      {"no arguments (a null value): map not found", "dispenseCash", {}, {}, {}, param_error,
       {"dispenseCash param error 。。map not found"}, {}},
      {"a bare string: map not found", "dispenseCash", Text("1:1;"), {}, {}, param_error,
       {"dispenseCash param error 。。map not found"}, {}},
      {"a list: map not found", "dispenseCash", EncodableValue(EncodableList{Text("1:1;")}), {},
       {}, param_error, {"dispenseCash param error 。。map not found"}, {}},
      {"no \"cashCounts\"", "dispenseCash", Args({{"cashcounts", Text("1:1;")}}), {}, {},
       param_error, {"dispenseCash param error 。。2"}, {}},
      {"an integer", "dispenseCash", Args({{"cashCounts", Int(1)}}), {}, {}, param_error,
       {"dispenseCash param error 。。2"}, {}},
      {"a null value", "dispenseCash", Args({{"cashCounts", EncodableValue()}}), {}, {},
       param_error, {"dispenseCash param error 。。2"}, {}},
  });
}

// The text DispenseCash receives: the UTF-8 of the call converted to UTF-16, up to its first NUL;
// the reply echoes the text exactly as it came.
struct TextCase {
  const char* name;
  // A std::string and not a char pointer, because one row has a NUL in the middle.
  std::string text;
  std::wstring received;
  std::string logged;  // the control's log of the call
};

TEST(DispenseCash, TheControlReceivesTheTextAsUtf16) {
  // Some literals are split because a hex escape takes in every hex digit that follows: "\xA51000"
  // would be one escape, not a yen sign and 1000. The row with the NUL gives its length, 11 (three
  // characters, the NUL and seven more), since a constructor without a length would stop at the
  // NUL.
  const std::vector<TextCase> cases = {
      {"ASCII cash counts", "1:20,5:18;1000:3", L"1:20,5:18;1000:3",
       "DispenseCash(\"1:20,5:18;1000:3\")"},
      {"a yen sign", "\xC2\xA5" "1000:1", L"\u00A51000:1", "DispenseCash(\"\xC2\xA5" "1000:1\")"},
      {"Japanese", "\xE5\x8D\x83\xE5\x86\x86:3", L"\u5343\u5186:3",
       "DispenseCash(\"\xE5\x8D\x83\xE5\x86\x86:3\")"},
      {"invalid UTF-8 is replaced, not refused", "\xFF" "1:1", L"\uFFFD" "1:1",
       "DispenseCash(\"\xEF\xBF\xBD" "1:1\")"},
      {"an embedded NUL ends the copy the control gets", std::string("1:2\0;1000:1", 11), L"1:2",
       "DispenseCash(\"1:2\")"},
      {"empty text", "", L"", "DispenseCash(\"\")"},
  };
  for (const TextCase& row : cases) {
    SCOPED_TRACE(row.name);
    // A new session for each row keeps the calls and received strings of earlier rows out of the
    // comparisons below.
    PluginSession session;
    const CallOutcome outcome =
        session.Call("dispenseCash", Args({{"cashCounts", Text(row.text)}}));
    // The echo comes from the caller's text, not from the converted copy: the byte 0xFF and
    // whatever follows a NUL come back unchanged.
    EXPECT_EQ(outcome.reply, StatusMapReply(0, Text(row.text), "Success"));
    // The log shows the received text as UTF-8, so an invalid 0xFF appears as EF BF BD, the
    // encoding of U+FFFD.
    EXPECT_EQ(outcome.calls, std::vector<std::string>{row.logged});
    // Comparing the wide string itself pins the conversion without going through the log's UTF-8.
    EXPECT_EQ(session.control().ReceivedStrings("DispenseCash"),
              std::vector<std::wstring>{row.received});
    // The entry lines have to be spelled out here, because the session returns the full trace. The
    // text is traced as it came, before conversion.
    EXPECT_EQ(outcome.err_lines,
              Joined({EntryLines("dispenseCash"),
                      {"cashCounts : " + row.text, "DispenseCash end 。。 0"}}));
    EXPECT_THAT(outcome.out_lines, ::testing::IsEmpty());
  }
}

}  // namespace
}  // namespace torvane_test
