// The deposit methods against the fake control: "startDeposit", "depositAmount", "fixDeposit",
// "endDeposit" and "depositRepay", each in every outcome, with its member calls, reply and trace.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "method_case.h"
#include "plugin_session.h"

namespace torvane_test {
namespace {

using fake::FakeCashChanger;
using flutter::EncodableList;
using flutter::EncodableValue;

// Runs the deposit methods through tables of cases. Each row gives the arguments, an optional
// script that sets the fake control's results before the call, the member calls expected in order,
// the reply and the trace lines; a result left unscripted is 0. The methods treat failures
// differently: startDeposit looks up ResultCodeExtended after 114 but not after 106, endDeposit
// and depositRepay look it up after either, and depositAmount and fixDeposit do not look it up at
// all.
TEST(StartDeposit, EachOutcome) {
  RunCases({
      {"begins with data events on", "startDeposit", {}, {},
       {"DataEventEnabled=-1", "BeginDeposit()"}, StatusMapReply(0, EncodableValue(0), "success"),
       {"startDeposit result 。。 0"}, {}},
      {"arguments are ignored", "startDeposit", Args({{"end_deposit", Int(2)}}), {},
       {"DataEventEnabled=-1", "BeginDeposit()"}, StatusMapReply(0, EncodableValue(0), "success"),
       {"startDeposit result 。。 0"}, {}},
      {"BeginDeposit 106: data events stay on, the code answered", "startDeposit", {},
       [](FakeCashChanger& c) { c.SetResult("BeginDeposit", 106); },
       {"DataEventEnabled=-1", "BeginDeposit()"},
       StatusMapReply(106, EncodableValue(0), "failured"), {"startDeposit result 。。 106"}, {}},
      {"BeginDeposit 114: the extended code", "startDeposit", {},
       [](FakeCashChanger& c) {
         c.SetResult("BeginDeposit", 114);
         // The reply carries 207 in place of 114, while the trace line keeps the raw 114.
         c.SetResult("ResultCodeExtended", 207);
       },
       {"DataEventEnabled=-1", "BeginDeposit()", "ResultCodeExtended"},
       StatusMapReply(207, EncodableValue(0), "failured"), {"startDeposit result 。。 114"}, {}},
      {"BeginDeposit 114 with extended 0: still a failure, 114", "startDeposit", {},
       [](FakeCashChanger& c) {
         c.SetResult("BeginDeposit", 114);
         // An extended code of 0 passed on as it is would read as success, so the reply falls back
         // to 114 and keeps the failure text.
         c.SetResult("ResultCodeExtended", 0);
       },
       {"DataEventEnabled=-1", "BeginDeposit()", "ResultCodeExtended"},
       StatusMapReply(114, EncodableValue(0), "failured"), {"startDeposit result 。。 114"}, {}},
  });
}

// depositAmount calls FixDeposit first and reads DepositAmount only when that gave 0. Its reply is
// a single integer, so a code such as 106 would look like an amount; any failure here is answered
// as -1 instead. fixDeposit has no amount to confuse it with and answers the raw code, even 114.
// The trace tells the two apart by the capital in "FixDeposit result".
TEST(DepositAmountAndFixDeposit, EachOutcome) {
  RunCases({
      {"fixes, then reads the amount", "depositAmount", {},
       [](FakeCashChanger& c) { c.SetResult("DepositAmount", 1500); },
       {"FixDeposit()", "DepositAmount"}, IntegerReply(1500), {}, {"FixDeposit result: 0"}},
      {"FixDeposit fails: -1, the amount not read", "depositAmount", {},
       [](FakeCashChanger& c) {
         c.SetResult("FixDeposit", 106);
         // An amount is scripted although the call must not get that far: a reply of 1500 would
         // show that the failed FixDeposit was ignored.
         c.SetResult("DepositAmount", 1500);
       },
       {"FixDeposit()"}, IntegerReply(-1), {}, {"FixDeposit result: 106"}},
      {"FixDeposit 114: -1, no extended read", "depositAmount", {},
       [](FakeCashChanger& c) { c.SetResult("FixDeposit", 114); }, {"FixDeposit()"},
       IntegerReply(-1), {}, {"FixDeposit result: 114"}},
      {"fixDeposit succeeds", "fixDeposit", {}, {}, {"FixDeposit()"}, IntegerReply(0), {},
       {"fixDeposit result: 0"}},
      {"fixDeposit fails: the raw code", "fixDeposit", {},
       [](FakeCashChanger& c) { c.SetResult("FixDeposit", 114); }, {"FixDeposit()"},
       IntegerReply(114), {}, {"fixDeposit result: 114"}},
  });
}

// The integer under "end_deposit" goes to the control as given, with no range check: 5 arrives as
// EndDeposit(5). On failure the extended code is read once, and that one reading serves both the
// extra trace line and the reply.
TEST(EndDeposit, EachOutcome) {
  RunCases({
      {"change", "endDeposit", Args({{"end_deposit", Int(1)}}), {}, {"EndDeposit(1)"},
       IntegerReply(0), {"endDeposit param 。。1", "EndDeposit result 。。 0"}, {}},
      {"5 passes unchanged, other keys ignored", "endDeposit",
       Args({{"end_deposit", Int(5)}, {"other", Text("x")}}), {}, {"EndDeposit(5)"},
       IntegerReply(0), {"endDeposit param 。。5", "EndDeposit result 。。 0"}, {}},
      {"114: the extended code", "endDeposit", Args({{"end_deposit", Int(2)}}),
       [](FakeCashChanger& c) {
         c.SetResult("EndDeposit", 114);
         // Three numbers are traced in order: the parameter 2, the raw result 114 and the extended
         // code 215. Only 215 is answered.
         c.SetResult("ResultCodeExtended", 215);
       },
       {"EndDeposit(2)", "ResultCodeExtended"}, IntegerReply(215),
       {"endDeposit param 。。2", "EndDeposit result 。。 114",
        "EndDeposit error .. ResultCodeExtended 215"},
       {}},
      {"106: the extended code, not 106", "endDeposit", Args({{"end_deposit", Int(2)}}),
       [](FakeCashChanger& c) {
         c.SetResult("EndDeposit", 106);
         // 106 is looked up just like 114 here, so the caller sees 201; startDeposit would answer
         // 106 itself.
         c.SetResult("ResultCodeExtended", 201);
       },
       {"EndDeposit(2)", "ResultCodeExtended"}, IntegerReply(201),
       {"endDeposit param 。。2", "EndDeposit result 。。 106",
        "EndDeposit error .. ResultCodeExtended 201"},
       {}},
      {"failure with extended 0: the failed result", "endDeposit",
       Args({{"end_deposit", Int(3)}}),
       [](FakeCashChanger& c) {
         c.SetResult("EndDeposit", 106);
         // The trace still reports the 0 that was read, but the reply is the failed result, 106.
         c.SetResult("ResultCodeExtended", 0);
       },
       {"EndDeposit(3)", "ResultCodeExtended"}, IntegerReply(106),
       {"endDeposit param 。。3", "EndDeposit result 。。 106",
        "EndDeposit error .. ResultCodeExtended 0"},
       {}},
  });
}

// The empty list of calls is the point of these rows: a bad argument must not end a deposit on the
// device. The type is checked, not the value, so an int64 holding 1 is refused although it would
// fit in 32 bits.
TEST(EndDeposit, ArgumentErrorsAnswerMinusOneWithoutCallingTheControl) {
  // One line serves all the rows: a missing map, a missing key and a wrong type are not told apart
  // in the trace.
  const std::vector<std::string> line = {"endDeposit param error 。。2"};
  RunCases({
      {"no arguments (a null value)", "endDeposit", {}, {}, {}, IntegerReply(-1), line, {}},
      {"not a map", "endDeposit", EncodableValue(EncodableList{Int(1)}), {}, {},
       IntegerReply(-1), line, {}},
      {"a bare integer", "endDeposit", Int(1), {}, {}, IntegerReply(-1), line, {}},
      {"no \"end_deposit\"", "endDeposit", Args({{"endDeposit", Int(1)}}), {}, {},
       IntegerReply(-1), line, {}},
      {"an int64 is never truncated", "endDeposit", Args({{"end_deposit", Long(1)}}), {}, {},
       IntegerReply(-1), line, {}},
      {"a string", "endDeposit", Args({{"end_deposit", Text("1")}}), {}, {}, IntegerReply(-1),
       line, {}},
      {"a null value", "endDeposit", Args({{"end_deposit", EncodableValue()}}), {}, {},
       IntegerReply(-1), line, {}},
  });
}

// depositRepay calls EndDeposit with a fixed 3, so an "end_deposit" of 1 in the arguments has no
// effect. Failures follow endDeposit's rule, with the extended code first and the failed result
// when that is 0, but the trace has its own wording.
TEST(DepositRepay, EachOutcome) {
  RunCases({
      {"repays", "depositRepay", {}, {}, {"EndDeposit(3)"}, IntegerReply(0),
       {"depositRepay result 。。 0"}, {}},
      {"arguments are ignored", "depositRepay", Args({{"end_deposit", Int(1)}}), {},
       {"EndDeposit(3)"}, IntegerReply(0), {"depositRepay result 。。 0"}, {}},
      {"114: the extended code", "depositRepay", {},
       [](FakeCashChanger& c) {
         c.SetResult("EndDeposit", 114);
         c.SetResult("ResultCodeExtended", 204);
       },
       {"EndDeposit(3)", "ResultCodeExtended"}, IntegerReply(204),
       {"depositRepay result 。。 114", "depositRepay error ..204"}, {}},
      {"106: the extended code, not 106", "depositRepay", {},
       [](FakeCashChanger& c) {
         c.SetResult("EndDeposit", 106);
         c.SetResult("ResultCodeExtended", 225);
       },
       {"EndDeposit(3)", "ResultCodeExtended"}, IntegerReply(225),
       {"depositRepay result 。。 106", "depositRepay error ..225"}, {}},
      {"failure with extended 0: the failed result", "depositRepay", {},
       [](FakeCashChanger& c) {
         c.SetResult("EndDeposit", 111);
         // With 0 as the extended code the reply is 111, the result of EndDeposit itself.
         c.SetResult("ResultCodeExtended", 0);
       },
       {"EndDeposit(3)", "ResultCodeExtended"}, IntegerReply(111),
       {"depositRepay result 。。 111", "depositRepay error ..0"}, {}},
  });
}

}  // namespace
}  // namespace torvane_test
