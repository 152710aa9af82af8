// The changer's state and maintenance methods against the fake control: for each script, the
// control calls made, the exact reply, and the trace lines.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "line_matchers.h"
#include "method_case.h"
#include "plugin_session.h"
#include "without_control_case.h"

namespace torvane_test {
namespace {

using flutter::EncodableList;
using flutter::EncodableValue;

// Builds a script that makes one member of the fake give a fixed result. The lambda keeps the
// pointer `member`, not a copy of the text, so pass a string literal or something else that
// outlives the script.
PluginSession::Script Returns(const char* member, long value) {
  return [member, value](fake::FakeCashChanger& control) { control.SetResult(member, value); };
}

// Each row gives a name, the method, its arguments, the script, then what is expected: the control
// calls, the reply, the standard error lines and the standard output lines. The level handed to
// CheckHealth is 1 even in the row whose arguments say 2, and a failed check still answers its
// plain result, as 111 does.
TEST(CheckChangerStatus, AnswersTheHealthCheckResult) {
  RunCases({
      {"passes", "checkChangerStatus", EncodableValue(), Returns("CheckHealth", 0),
       {"CheckHealth(1)"}, IntegerReply(0), {"CheckHealth end 。。 0"}, {}},
      {"fails with 111", "checkChangerStatus", EncodableValue(), Returns("CheckHealth", 111),
       {"CheckHealth(1)"}, IntegerReply(111), {"CheckHealth end 。。 111"}, {}},
      {"fails with 114: the result itself, no extended code",
       "checkChangerStatus", EncodableValue(),
       [](fake::FakeCashChanger& control) {
         // 201 is set as a decoy: a method that turned 114 into the extended code would answer
         // 201, and its read would show up as a second entry in the expected calls.
         control.SetResult("CheckHealth", 114);
         control.SetResult("ResultCodeExtended", 201);
       },
       {"CheckHealth(1)"}, IntegerReply(114), {"CheckHealth end 。。 114"}, {}},
      {"ignores its arguments", "checkChangerStatus", Args({{"level", Int(2)}}),
       Returns("CheckHealth", 0), {"CheckHealth(1)"}, IntegerReply(0),
       {"CheckHealth end 。。 0"}, {}},
  });
}

// The status text comes back through the string of DirectIO command 10. Result 0 answers that
// text, even when it is empty; 114, 106 and -1 share one error reply, and the number itself is
// visible in the trace lines alone.
TEST(ChangerDiStatus, AnswersTheStatusTextOrNoResponse) {
  // `data_out` is what the fake writes back into the data argument, and std::nullopt leaves it as
  // passed. The two are told apart in the row sending -7 and getting 42: the "strTemp" line shows
  // 42, while the DirectIO output lines, written from the values passed in, show -7.
  const auto status_text = [](long result, std::optional<long> data_out) {
    return [result, data_out](fake::FakeCashChanger& control) {
      control.SetResult("DirectIO", result);
      control.SetResult("ResultCodeExtended", 201);
      // The string is set for failing results as well, so the rows for 114, 106 and -1 also prove
      // that a text delivered along with a failure is neither answered nor printed.
      control.SetDirectIOOut(10, data_out, std::wstring(L"0,1,0;READY"));
    };
  };
  // In the last row the "---1" is the fixed "--" followed by the result -1, not a third dash of
  // the text.
  RunCases({
      {"status text", "changer_di_status", Args({{"pData", Int(0)}}),
       status_text(0, std::nullopt), {"DirectIO(10, 0, \"\")"}, StringReply("0,1,0;READY"),
       {"-- DirectIO CHAN_DI_STATUSREAD end --0", AddressLine("strTemp 0 : "),
        "str : 0,1,0;READY", AddressLine("result : ")},
       DirectIOLines(10, 0, "")},
      {"data passed in, and shown as it came back", "changer_di_status",
       Args({{"pData", Int(-7)}}), status_text(0, 42), {"DirectIO(10, -7, \"\")"},
       StringReply("0,1,0;READY"),
       {"-- DirectIO CHAN_DI_STATUSREAD end --0", AddressLine("strTemp 42 : "),
        "str : 0,1,0;READY", AddressLine("result : ")},
       DirectIOLines(10, -7, "")},
      {"empty status text", "changer_di_status", Args({{"pData", Int(0)}}),
       Returns("DirectIO", 0), {"DirectIO(10, 0, \"\")"}, StringReply(""),
       {"-- DirectIO CHAN_DI_STATUSREAD end --0", AddressLine("strTemp 0 : "), "str : ",
        AddressLine("result : ")},
       DirectIOLines(10, 0, "")},
      {"114: no response, and no extended code read", "changer_di_status",
       Args({{"pData", Int(0)}}), status_text(114, std::nullopt), {"DirectIO(10, 0, \"\")"},
       ErrorReply("Cash Changer Status no response"),
       {"-- DirectIO CHAN_DI_STATUSREAD end --114", AddressLine("strTemp 0 : "),
        "DirectIO CHAN_DI_STATUSREAD error ..114"},
       DirectIOLines(10, 0, "")},
      {"106: no response", "changer_di_status", Args({{"pData", Int(3)}}),
       status_text(106, std::nullopt), {"DirectIO(10, 3, \"\")"},
       ErrorReply("Cash Changer Status no response"),
       {"-- DirectIO CHAN_DI_STATUSREAD end --106", AddressLine("strTemp 3 : "),
        "DirectIO CHAN_DI_STATUSREAD error ..106"},
       DirectIOLines(10, 3, "")},
      {"-1: no response", "changer_di_status", Args({{"pData", Int(0)}}),
       status_text(-1, std::nullopt), {"DirectIO(10, 0, \"\")"},
       ErrorReply("Cash Changer Status no response"),
       {"-- DirectIO CHAN_DI_STATUSREAD end ---1", AddressLine("strTemp 0 : "),
        "DirectIO CHAN_DI_STATUSREAD error ..-1"},
       DirectIOLines(10, 0, "")},
  });
}

TEST(ChangerDiStatus, AnswersParamErrorForUnusableArguments) {
  // The ending tells how the arguments failed: 1 is for a null arguments pointer, 2 for the rows
  // here. A call without arguments made through the codec carries a null value, so it also ends in
  // 2. A value that is not a map and a map without a usable pData are not told apart.
  const LineMatchers param_error = {"changer_di_status param error 。。2"};
  std::vector<MethodCase> cases;
  // The int64 row holds 0, which would fit an int, so it is refused for its type and not for its
  // range.
  const std::vector<std::pair<const char*, EncodableValue>> arguments = {
      {"no arguments", EncodableValue()},
      {"not a map", Text("pData")},
      {"a list", EncodableValue(EncodableList{Int(0)})},
      {"no pData", Args({{"data", Int(0)}})},
      {"pData null", Args({{"pData", EncodableValue()}})},
      {"pData an int64", Args({{"pData", Long(0)}})},
      {"pData a string", Args({{"pData", Text("0")}})},
  };
  // DirectIO is scripted to succeed and yet no call is expected: the arguments must be refused
  // before the control is touched, and a call that slipped through would appear in the log.
  for (const auto& [name, value] : arguments) {
    cases.push_back({name, "changer_di_status", value, Returns("DirectIO", 0), {},
                     ErrorReply("param error"), param_error, {}});
  }
  RunCases(cases);
}

// Unlike the routine behind startSupply, countClear and reset, this method puts a 114 in the reply
// as it is. The reply is always a status map: the text is its value on success, the integer 0 on
// failure.
TEST(SupplyCounts, AnswersTheCountsTextOrTheFailedResult) {
  // The data written back, 99, appears in none of the expected replies or lines, so a method that
  // answered or printed it would fail these rows.
  const auto counts_text = [](long result) {
    return [result](fake::FakeCashChanger& control) {
      control.SetResult("DirectIO", result);
      control.SetResult("ResultCodeExtended", 201);
      control.SetDirectIOOut(11, 99, std::wstring(L"1:10,5:20;1000:3"));
    };
  };
  RunCases({
      {"counts text", "supplyCounts", Args({{"pData", Int(3)}}), counts_text(0),
       {"DirectIO(11, 3, \"\")"}, StatusMapReply(0, Text("1:10,5:20;1000:3"), "success"),
       {"DirectIO CHAN_DI_SUPPLYCOUNTS end 。。 0", "CHAN_DI_SUPPLYCOUNTS str : 1:10,5:20;1000:3"},
       DirectIOLines(11, 3, "")},
      {"empty counts text", "supplyCounts", Args({{"pData", Int(0)}}), Returns("DirectIO", 0),
       {"DirectIO(11, 0, \"\")"}, StatusMapReply(0, Text(""), "success"),
       {"DirectIO CHAN_DI_SUPPLYCOUNTS end 。。 0", "CHAN_DI_SUPPLYCOUNTS str : "},
       DirectIOLines(11, 0, "")},
      {"114 is the code; no extended code read", "supplyCounts", Args({{"pData", Int(0)}}),
       counts_text(114), {"DirectIO(11, 0, \"\")"}, StatusMapReply(114, Int(0), "failured"),
       {"DirectIO CHAN_DI_SUPPLYCOUNTS end 。。 114", "DirectIO CHAN_DI_SUPPLYCOUNTS error ..114"},
       DirectIOLines(11, 0, "")},
      {"106", "supplyCounts", Args({{"pData", Int(-2)}}), counts_text(106),
       {"DirectIO(11, -2, \"\")"}, StatusMapReply(106, Int(0), "failured"),
       {"DirectIO CHAN_DI_SUPPLYCOUNTS end 。。 106", "DirectIO CHAN_DI_SUPPLYCOUNTS error ..106"},
       DirectIOLines(11, -2, "")},
  });
}

TEST(SupplyCounts, AnswersItsParamErrorStatusMaps) {
  // The trace line ends in 2 in all these rows, so the message in the reply is what separates the
  // causes: 2 when the arguments are not a map, 3 when the map has no int under pData.
  const auto error = [](const char* name, EncodableValue arguments, const char* message) {
    return MethodCase{name, "supplyCounts", std::move(arguments), Returns("DirectIO", 0), {},
                      StatusMapReply(-1, Int(0), message),
                      {"getSupplyCounts param error 。。2"}, {}};
  };
  RunCases({
      // Through the codec, a call without arguments carries a null value: not a map.
      error("no arguments", EncodableValue(), "getSupplyCounts param error 2"),
      error("not a map", Int(3), "getSupplyCounts param error 2"),
      error("a list", EncodableValue(EncodableList{Text("pData")}),
            "getSupplyCounts param error 2"),
      error("no pData", Args({{"Data", Int(3)}}), "getSupplyCounts param error 3"),
      error("pData null", Args({{"pData", EncodableValue()}}), "getSupplyCounts param error 3"),
      error("pData an int64", Args({{"pData", Long(3)}}), "getSupplyCounts param error 3"),
      error("pData a string", Args({{"pData", Text("3")}}), "getSupplyCounts param error 3"),
  });
}

// The three commands run by DirectIOMethod, with data 0 and an empty string, whatever the call
// carries.
TEST(SupplyCountClearReset, SendTheirCommandThroughTheDirectIORoutine) {
  // One row per method; the loop below derives the expected call, lines and output from the
  // command number, so a further method of this kind needs just a row here.
  struct Command {
    const char* method;
    long command;
    LineMatchers before;  // the method's own lines before the routine's
  };
  const std::vector<Command> commands = {
      {"startSupply", 26, {"DirectIO CHAN_DI_SUPPLY start 。。 "}},
      {"countClear", 19, {}},
      {"reset", 1, {}},
  };
  std::vector<MethodCase> cases;
  for (const Command& c : commands) {
    const std::string k = std::to_string(c.command);
    const std::string call = "DirectIO(" + k + ", 0, \"\")";
    // Expected error lines in order: the method's own, the routine's start and end, then `after`.
    // For startSupply failing with 106 that is the CHAN_DI_SUPPLY line, "DirectIOMethod26start 。。"
    // and "DirectIOMethod26 end 。。 106". It captures by reference, so it must not outlive this
    // pass of the loop.
    const auto lines = [&](const std::string& result, const LineMatchers& after) {
      LineMatchers all = c.before;
      all.push_back(testing::Eq("DirectIOMethod" + k + "start 。。"));
      all.push_back(testing::Eq("DirectIOMethod" + k + " end 。。 " + result));
      all.insert(all.end(), after.begin(), after.end());
      return all;
    };
    cases.push_back({"succeeds", c.method, EncodableValue(), Returns("DirectIO", 0), {call},
                     IntegerReply(0), lines("0", {}), DirectIOLines(c.command, 0, "")});
    // The arguments name another command and data on purpose: for reset the call must still be
    // DirectIO(1, 0, "") and not DirectIO(9, 5, "").
    cases.push_back({"ignores arguments", c.method,
                     Args({{"pData", Int(5)}, {"command", Int(9)}}), Returns("DirectIO", 0),
                     {call}, IntegerReply(0), lines("0", {}), DirectIOLines(c.command, 0, "")});
    // A failure other than 114 is answered as it is, without reading the extended code.
    cases.push_back({"106", c.method, EncodableValue(), Returns("DirectIO", 106), {call},
                     IntegerReply(106), lines("106", {}), DirectIOLines(c.command, 0, "")});
    // 114 makes the routine read the extended code once and answer it: the end line still shows
    // 114, the next line names the code, and the reply is 201.
    cases.push_back({"114 with 201", c.method, EncodableValue(),
                     [](fake::FakeCashChanger& control) {
                       control.SetResult("DirectIO", 114);
                       control.SetResult("ResultCodeExtended", 201);
                     },
                     {call, "ResultCodeExtended"}, IntegerReply(201),
                     lines("114", {"OPOS_ECHAN_OVERDISPENSE"}), DirectIOLines(c.command, 0, "")});
  }
  // The row names repeat for each method, so each case runs alone under a trace that joins the
  // method to the name.
  for (MethodCase& c : cases) {
    const std::string name = std::string(c.method) + ": " + c.name;
    SCOPED_TRACE(name);
    RunCases({c});
  }
}

// Result 0 is answered without reading the extended code. After any failure scripted here, 114 or
// not, the code is read: 225 is answered at once, anything else causes a second read. That second
// value is the answer unless it is 0, which falls back to the ClearInput result. So 114 with reads
// 201, 207 gives 207, and 106 with reads 201, 0 gives 106.
TEST(ErrorRestore, AnswersTheExtendedCodeOfAFailedClearInput) {
  const auto script = [](long clear_result, std::vector<long> extended) {
    return [clear_result, extended](fake::FakeCashChanger& control) {
      control.SetResult("ClearInput", clear_result);
      // Successive reads take successive values, which is what tells the two reads apart. With
      // {225, 0}, a needless second read would get 0 and turn the answer into 114. A single {0}
      // serves both reads.
      control.SetResults("ResultCodeExtended", extended);
    };
  };
  RunCases({
      {"cleared", "errorRestore", EncodableValue(), script(0, {225}), {"ClearInput()"},
       IntegerReply(0), {}, {}},
      {"225 on the first read", "errorRestore", EncodableValue(), script(114, {225, 0}),
       {"ClearInput()", "ResultCodeExtended"}, IntegerReply(225), {}, {}},
      {"225 after a failure other than 114", "errorRestore", EncodableValue(),
       script(106, {225, 0}), {"ClearInput()", "ResultCodeExtended"}, IntegerReply(225), {}, {}},
      {"another code: the second read answers", "errorRestore", EncodableValue(),
       script(114, {201, 207}), {"ClearInput()", "ResultCodeExtended", "ResultCodeExtended"},
       IntegerReply(207), {}, {}},
      {"the second read answers even when it reads 225", "errorRestore", EncodableValue(),
       script(114, {5, 225}), {"ClearInput()", "ResultCodeExtended", "ResultCodeExtended"},
       IntegerReply(225), {}, {}},
      {"a second read of 0 gives the failed result", "errorRestore", EncodableValue(),
       script(106, {201, 0}), {"ClearInput()", "ResultCodeExtended", "ResultCodeExtended"},
       IntegerReply(106), {}, {}},
      {"extended 0 twice after 114 gives 114", "errorRestore", EncodableValue(),
       script(114, {0}), {"ClearInput()", "ResultCodeExtended", "ResultCodeExtended"},
       IntegerReply(114), {}, {}},
      {"ignores its arguments", "errorRestore", Text("restore"), script(0, {0}),
       {"ClearInput()"}, IntegerReply(0), {}, {}},
  });
}

// The control is checked before the arguments: changer_di_status and supplyCounts called without a
// map answer that the control is not initialized, not a param error. checkChangerStatus differs
// from the others by answering the integer -1 and writing a line, where they answer an error and
// write none.
TEST(StatusMethods, WithoutControlAnswerNotInitialized) {
  RunWithoutControlCases({
      {"checkChangerStatus", EncodableValue(), IntegerReply(-1),
       {"Cash Changer not initialized"}},
      {"changer_di_status", Args({{"pData", Int(0)}}), NotInitializedError(), {}},
      {"changer_di_status", EncodableValue(), NotInitializedError(), {}},
      {"supplyCounts", Args({{"pData", Int(0)}}), NotInitializedError(), {}},
      {"supplyCounts", EncodableValue(), NotInitializedError(), {}},
      {"startSupply", EncodableValue(), NotInitializedError(), {}},
      {"countClear", EncodableValue(), NotInitializedError(), {}},
      {"reset", EncodableValue(), NotInitializedError(), {}},
      {"errorRestore", EncodableValue(), NotInitializedError(), {}},
  });
}

}  // namespace
}  // namespace torvane_test
