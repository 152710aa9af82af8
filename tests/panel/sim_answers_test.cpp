// Reading the simulator's answers: cash-counts texts, amounts, "state" answers and action answers,
// good and malformed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim_answers.h"

namespace torvane_panel {
namespace {

// Checks how the simulator's texts become values the panel can use. ParseCashCounts turns a counts
// text into entries, and CashAmount and CountOf compute from such entries. ParseStateAnswer and
// ParseActionAnswer read JSON answers whose cash fields hold the same kind of text. Malformed
// input must give no value, and for counts and states an error message as well.
struct CountsCase {
  const char* text;
  bool readable;
  std::vector<std::vector<long long>> entries;  // {value, count, bill}
};

// The semicolon splits coins from bills: in "1:50,5:40;1000:30" the first two entries get bill 0
// and the last gets 1. Either side may be empty, but a second semicolon, a trailing comma, a sign
// or a space makes the whole text unreadable.
const CountsCase kCountsCases[] = {
    {"", true, {}},
    {"1:50,5:40;1000:30", true, {{1, 50, 0}, {5, 40, 0}, {1000, 30, 1}}},
    {";1000:2", true, {{1000, 2, 1}}},
    {"500:0", true, {{500, 0, 0}}},
    {"1:2;", true, {{1, 2, 0}}},
    {"1:2;3:4;5:6", false, {}},
    {"1:2,", false, {}},
    {"1=2", false, {}},
    {"1:-2", false, {}},
    {":2", false, {}},
    {"1:", false, {}},
    {"1:2 ", false, {}},
    {"1234567890123456789:1", false, {}},  // 19 digits
};

TEST(CashCounts, ReadsEntriesInOrderAndRefusesAnyOtherText) {
  for (const CountsCase& test : kCountsCases) {
    SCOPED_TRACE(test.text);
    std::string error;
    const auto counts = ParseCashCounts(test.text, &error);
    // ASSERT leaves the whole test, so the rows after a mismatch do not run.
    ASSERT_EQ(counts.has_value(), test.readable) << error;
    if (!counts) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    std::vector<std::vector<long long>> entries;
    for (const CashCount& count : *counts) {
      entries.push_back({count.value, count.count, count.bill ? 1 : 0});
    }
    EXPECT_EQ(entries, test.entries);
  }
}

TEST(CashCounts, AmountIsNothingWhenItWouldNotFit) {
  EXPECT_EQ(CashAmount({{1000, 3, true}, {5, 2, false}}), 3010);
  EXPECT_EQ(CashAmount({}), 0);
  // The product alone overflows here: 10^9 times 10^12 is 10^21, above the signed 64-bit limit of
  // about 9.2 * 10^18.
  EXPECT_EQ(CashAmount({{1000000000, 1000000000000, false}}), std::nullopt);
  // Each product fits, but 2^62 + 2^62 is 2^63, one more than a signed 64-bit integer holds, so
  // the sum has to be checked too.
  EXPECT_EQ(CashAmount({{4611686018427387904, 1, false}, {4611686018427387904, 1, false}}),
            std::nullopt);
  EXPECT_EQ(CountOf({{1, 2, false}, {5, 7, false}}, 5), 7);
  EXPECT_EQ(CountOf({{1, 2, false}}, 10), 0);
}

constexpr char kState[] =
    R"({"sim":"state","stock":"1:50;1000:30","escrow":"1:0;1000:2","exit":"","cashbox":";1000:1",)"
    R"("depositStatus":1,"deviceStatus":31,"state":"enabled","claimed":true})";

TEST(StateAnswer, ReadsTheMoneyAndTheStates) {
  std::string error;
  const auto state = ParseStateAnswer(kState, &error);
  ASSERT_TRUE(state) << error;
  EXPECT_EQ(CountOf(state->stock, 1000), 30);
  EXPECT_EQ(CountOf(state->escrow, 1000), 2);
  EXPECT_TRUE(state->exit.empty());
  EXPECT_EQ(CountOf(state->cashbox, 1000), 1);
  EXPECT_EQ(state->deposit_status, 1);
  EXPECT_EQ(state->device_status, 31);
  EXPECT_EQ(state->state, "enabled");
  EXPECT_TRUE(state->claimed);
}

TEST(StateAnswer, RefusesWhatIsNotOne) {
  const char* const kNotStates[] = {
      "",
      "not json",
      "[1,2]",
      R"({"sim":"insert","ok":true})",
      R"({"sim":"state","stock":"1:50","escrow":"","exit":"","cashbox":"","depositStatus":1,)"
      R"("deviceStatus":0,"state":"enabled"})",  // no "claimed"
      R"({"sim":"state","stock":"1:x","escrow":"","exit":"","cashbox":"","depositStatus":1,)"
      R"("deviceStatus":0,"state":"enabled","claimed":true})",
      R"({"sim":"state","stock":"1:5","escrow":"","exit":"","cashbox":"","depositStatus":"1",)"
      R"("deviceStatus":0,"state":"enabled","claimed":true})",
  };
  for (const char* answer : kNotStates) {
    SCOPED_TRACE(answer);
    // A fresh string for each answer, so a message left by an earlier one cannot satisfy the check
    // below.
    std::string error;
    EXPECT_FALSE(ParseStateAnswer(answer, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(ActionAnswer, ReadsDoneRefusedAndTaken) {
  std::string error;
  auto done = ParseActionAnswer(R"({"sim":"take","ok":true,"taken":"1:1;1000:2"})", &error);
  ASSERT_TRUE(done) << error;
  EXPECT_TRUE(done->done);
  ASSERT_TRUE(done->taken);
  // 1 * 1 + 1000 * 2 = 2001.
  EXPECT_EQ(CashAmount(*done->taken), 2001);
  auto refused = ParseActionAnswer(R"({"sim":"insert","ok":false,"error":"no deposit"})", &error);
  ASSERT_TRUE(refused) << error;
  EXPECT_FALSE(refused->done);
  EXPECT_EQ(refused->error, "no deposit");
  EXPECT_FALSE(refused->taken);
  // A "taken" that is not text spoils the whole answer, even with "ok" true; an answer without
  // "ok" is refused too.
  EXPECT_FALSE(ParseActionAnswer(R"({"sim":"take","ok":true,"taken":5})", &error));
  EXPECT_FALSE(ParseActionAnswer(R"({"sim":"take"})", &error));
}

}  // namespace
}  // namespace torvane_panel
