// "getCashBalance" and "collectAll" against the fake control: the inventory value made of the
// counts text, the collection selector, the codes answered in every outcome, and the trace.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "method_case.h"
#include "plugin_session.h"

namespace torvane_test {
namespace {

using fake::FakeCashChanger;
using flutter::EncodableList;
using flutter::EncodableValue;

// Checks reading the inventory and collecting the cash. getCashBalance calls ReadCashCounts and
// rewrites its text into the value answered; these four trace lines belong to a successful read,
// and a failed one stops after the second and may add a line with the extended code. collectAll
// turns "Bill" and "Coin" into a selector for DirectIO 9, then takes its reply from ResultCode,
// not from what DirectIO returned. Several rows script a different value for each read, because
// the number and order of the reads decide the answer.
const std::vector<std::string> kReadLines = {"ReadCashCounts execute 。。",
                                             "ReadCashCounts end 。。 0",
                                             "将 BSTR 转换为 string 。。", "分割硬币和纸币信息 。。"};

// The counts text that ReadCashCounts gives (std::nullopt: a null BSTR) and the value answered.
struct InventoryCase {
  const char* name;
  // A null BSTR and an empty one are separate inputs, though both must give ",".
  std::optional<std::wstring> counts;
  std::string value;
};

// The first semicolon becomes a comma, and a text without one gets a comma at its end: "1:20,5:18"
// gives "1:20,5:18,". So the value has a comma even when there is no cash. Later semicolons stay,
// as "a;b;c" shows.
TEST(GetCashBalance, TheInventoryIsTheCoinSectionCommaTheBillSection) {
  const std::vector<InventoryCase> cases = {
      {"coins and bills", L"1:20,5:18;1000:3", "1:20,5:18,1000:3"},
      {"no \";\": all coins", L"1:20,5:18", "1:20,5:18,"},
      {"bills only", L";1000:3", ",1000:3"},
      {"empty", L"", ","},
      {"a null BSTR", std::nullopt, ","},
      {"only the first \";\" is replaced", L"a;b;c", "a,b;c"},
  };
  for (const InventoryCase& row : cases) {
    SCOPED_TRACE(row.name);
    RunCase({row.name, "getCashBalance", {},
             [&row](FakeCashChanger& c) { c.SetReadCashCounts(row.counts); },
             {"ReadCashCounts(null, 0)"}, StatusMapReply(0, Text(row.value), "success"),
             kReadLines, {}});
  }
}

// After 114 the extended code is read twice, once for the trace and once for the reply. Any other
// failure is answered with its own code and a message naming it, without an extended read. On
// failure the value is the integer 0 instead of text.
TEST(GetCashBalance, EachOutcome) {
  RunCases({
      {"arguments and a discrepancy change nothing", "getCashBalance",
       Args({{"Bill", Int(1)}}),
       [](FakeCashChanger& c) { c.SetReadCashCounts(L"1:1;", VARIANT_TRUE); },
       {"ReadCashCounts(null, 0)"}, StatusMapReply(0, Text("1:1,"), "success"), kReadLines, {}},
      {"114: the extended code, read once for the line and once for the reply",
       "getCashBalance", {},
       [](FakeCashChanger& c) {
         c.SetResult("ReadCashCounts", 114);
         c.SetResult("ResultCodeExtended", 201);
         // Counts are supplied although the call fails, to show that they are not answered: the
         // value must be 0.
         c.SetReadCashCounts(L"1:1;1000:1");
       },
       {"ReadCashCounts(null, 0)", "ResultCodeExtended", "ResultCodeExtended"},
       StatusMapReply(201, EncodableValue(0), "failured"),
       {"ReadCashCounts execute 。。", "ReadCashCounts end 。。 114",
        "ReadCashCounts failed with code: 201"},
       {}},
      {"114: the second read is the one answered", "getCashBalance", {},
       [](FakeCashChanger& c) {
         c.SetResult("ReadCashCounts", 114);
         // Successive reads give 215 and then 216. The trace shows the first and the reply carries
         // the second, so reading once and reusing the code would fail this row.
         c.SetResults("ResultCodeExtended", {215, 216});
       },
       {"ReadCashCounts(null, 0)", "ResultCodeExtended", "ResultCodeExtended"},
       StatusMapReply(216, EncodableValue(0), "failured"),
       {"ReadCashCounts execute 。。", "ReadCashCounts end 。。 114",
        "ReadCashCounts failed with code: 215"},
       {}},
      {"114 with extended 0: still a failure, 114", "getCashBalance", {},
       [](FakeCashChanger& c) {
         c.SetResult("ReadCashCounts", 114);
         // Both reads give 0. The trace prints that 0, while the reply goes back to 114 so that
         // the failure stays visible.
         c.SetResult("ResultCodeExtended", 0);
       },
       {"ReadCashCounts(null, 0)", "ResultCodeExtended", "ResultCodeExtended"},
       StatusMapReply(114, EncodableValue(0), "failured"),
       {"ReadCashCounts execute 。。", "ReadCashCounts end 。。 114",
        "ReadCashCounts failed with code: 0"},
       {}},
      {"106: the code and a message naming it", "getCashBalance", {},
       [](FakeCashChanger& c) {
         // With 106 the message holds the code, where 114 is answered with just "failured".
         c.SetResult("ReadCashCounts", 106);
         c.SetReadCashCounts(L"1:1;1000:1");
       },
       {"ReadCashCounts(null, 0)"},
       StatusMapReply(106, EncodableValue(0), "ReadCashCounts failed with code: 106"),
       {"ReadCashCounts execute 。。", "ReadCashCounts end 。。 106"}, {}},
      {"a negative code in signed decimal", "getCashBalance", {},
       [](FakeCashChanger& c) { c.SetResult("ReadCashCounts", -3); },
       {"ReadCashCounts(null, 0)"},
       StatusMapReply(-3, EncodableValue(0), "ReadCashCounts failed with code: -3"),
       {"ReadCashCounts execute 。。", "ReadCashCounts end 。。 -3"}, {}},
  });
}

// collectAll with {"Bill", "Coin"}: DirectIO 9 with the selector, then ResultCode.
MethodCase Collect(const char* name, int32_t bill, int32_t coin, long selector) {
  // With no script ResultCode is 0, so one read settles it and the reply is 0. The selector
  // appears in both the expected call and the DirectIO trace lines.
  return {name, "collectAll", Args({{"Bill", Int(bill)}, {"Coin", Int(coin)}}), {},
          {"DirectIO(9, " + std::to_string(selector) + ", \"\")", "ResultCode"}, IntegerReply(0),
          {}, DirectIOLines(9, selector, "")};
}

// "Bill" is looked at first: 1 gives 0x00070003, which is 7 * 65536 + 3 = 458755, whatever "Coin"
// holds. Otherwise a "Coin" of 1 gives 1, and everything else gives 0. Only the exact value 1
// selects, so 2, -1 and 7 do not, and DirectIO is still called with 0.
TEST(CollectAll, TheSelectorComesFromBillThenCoin) {
  RunCases({
      Collect("bills and coins", 1, 1, 458755),
      Collect("Bill 1 whatever Coin is", 1, 0, 0x00070003),
      Collect("coins", 0, 1, 1),
      Collect("neither: 0, DirectIO still called", 2, 0, 0),
      Collect("neither, Coin not 1", -1, 7, 0),
  });
}

// collectAll {"Bill": 1, "Coin": 1} with `script`: the member calls after DirectIO, and the reply.
MethodCase CollectBoth(const char* name, std::function<void(FakeCashChanger&)> script,
                       std::vector<std::string> after_direct_io, int32_t reply) {
  // Both arguments are 1, so the DirectIO call is the same for every script and the rows list only
  // the reads that follow it.
  return {name, "collectAll", Args({{"Bill", Int(1)}, {"Coin", Int(1)}}), std::move(script),
          Joined({{"DirectIO(9, 458755, \"\")"}, after_direct_io}), IntegerReply(reply), {},
          DirectIOLines(9, 458755, "")};
}

// A first ResultCode of 0 is answered at once. After 114 the extended code is read, and 201 or 204
// is answered as it is; with the other extended codes here, and after a first code other than 114,
// ResultCode is read a second time and that value answered. If the second read gives 0, the first
// code is answered, so a failure already seen is not lost.
TEST(CollectAll, TheReplyComesFromResultCode) {
  RunCases({
      CollectBoth("DirectIO's own result is not answered",
                  [](FakeCashChanger& c) {
                    // DirectIO returns 106, yet the reply is 0 because ResultCode says 0.
                    c.SetResult("DirectIO", 106);
                    // The values DirectIO hands back must not matter either: the expected trace is
                    // still built from 458755 and the empty text.
                    c.SetDirectIOOut(9, 5, L"replaced");
                  },
                  {"ResultCode"}, 0),
      CollectBoth("114 then 201: 201",
                  [](FakeCashChanger& c) {
                    c.SetResult("ResultCode", 114);
                    c.SetResult("ResultCodeExtended", 201);
                  },
                  {"ResultCode", "ResultCodeExtended"}, 201),
      CollectBoth("114 then 204: 204",
                  [](FakeCashChanger& c) {
                    c.SetResult("ResultCode", 114);
                    c.SetResult("ResultCodeExtended", 204);
                  },
                  {"ResultCode", "ResultCodeExtended"}, 204),
      CollectBoth("114 then 206: ResultCode read again",
                  [](FakeCashChanger& c) {
                    c.SetResult("ResultCode", 114);
                    // 206 is not answered itself. ResultCode has a single scripted value, so the
                    // second read gives 114 again.
                    c.SetResult("ResultCodeExtended", 206);
                  },
                  {"ResultCode", "ResultCodeExtended", "ResultCode"}, 114),
      CollectBoth("114 then 207, the second ResultCode read is answered",
                  [](FakeCashChanger& c) {
                    // The two reads differ on purpose: the reply of 111 can only come from the
                    // second.
                    c.SetResults("ResultCode", {114, 111});
                    c.SetResult("ResultCodeExtended", 207);
                  },
                  {"ResultCode", "ResultCodeExtended", "ResultCode"}, 111),
      CollectBoth("114, 215, then a second ResultCode of 0: still a failure, 114",
                  [](FakeCashChanger& c) {
                    // The second read finds 0, so the reply returns to the 114 of the first;
                    // neither 0 nor 215 is answered.
                    c.SetResults("ResultCode", {114, 0});
                    c.SetResult("ResultCodeExtended", 215);
                  },
                  {"ResultCode", "ResultCodeExtended", "ResultCode"}, 114),
      CollectBoth("another code: ResultCode read again and answered",
                  [](FakeCashChanger& c) { c.SetResults("ResultCode", {106, 111}); },
                  {"ResultCode", "ResultCode"}, 111),
      CollectBoth("another code, then a second read of 0: still a failure",
                  [](FakeCashChanger& c) { c.SetResults("ResultCode", {106, 0}); },
                  {"ResultCode", "ResultCode"}, 106),
  });
}

// The checks run in order: a map with "Bill", then the type of "Bill", then "Coin". "Coin" must be
// an int32 even when "Bill" is 1 and the selector would not depend on it. No row reaches DirectIO.
TEST(CollectAll, ArgumentErrorsAnswerMinusOneWithoutCallingTheControl) {
  // Traces are compared word for word, so the method names inside these three texts are part of
  // what is expected.
  const std::vector<std::string> no_bill = {"endDeposit param error 。。2"};
  const std::vector<std::string> bad_bill = {"checkErrorCode param error 。。2"};
  // A missing "Coin" and one of the wrong type share this line, while for "Bill" the two have
  // separate lines.
  const std::vector<std::string> no_coin = {"endDeposit param error 。。3"};
  RunCases({
      {"no arguments (a null value)", "collectAll", {}, {}, {}, IntegerReply(-1), no_bill, {}},
      {"not a map", "collectAll", EncodableValue(EncodableList{Int(1), Int(1)}), {}, {},
       IntegerReply(-1), no_bill, {}},
      {"no \"Bill\"", "collectAll", Args({{"Coin", Int(1)}}), {}, {}, IntegerReply(-1), no_bill,
       {}},
      {"\"Bill\" an int64", "collectAll", Args({{"Bill", Long(1)}, {"Coin", Int(1)}}), {}, {},
       IntegerReply(-1), bad_bill, {}},
      {"\"Bill\" a string", "collectAll", Args({{"Bill", Text("1")}, {"Coin", Int(1)}}), {}, {},
       IntegerReply(-1), bad_bill, {}},
      {"\"Bill\" null", "collectAll", Args({{"Bill", EncodableValue()}, {"Coin", Int(1)}}), {},
       {}, IntegerReply(-1), bad_bill, {}},
      {"no \"Coin\"", "collectAll", Args({{"Bill", Int(1)}}), {}, {}, IntegerReply(-1), no_coin,
       {}},
      {"\"Coin\" an int64", "collectAll", Args({{"Bill", Int(0)}, {"Coin", Long(1)}}), {}, {},
       IntegerReply(-1), no_coin, {}},
      {"\"Coin\" a string", "collectAll", Args({{"Bill", Int(1)}, {"Coin", Text("1")}}), {}, {},
       IntegerReply(-1), no_coin, {}},
  });
}

}  // namespace
}  // namespace torvane_test
