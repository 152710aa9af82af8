// Reading and writing cash-counts texts: the OPOS form the device is given (checked as a device
// checks it), the control surface's lenient lists, and the form the device writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "money/cash_counts.h"

namespace cash_changer_sim {
namespace {

using ::testing::HasSubstr;

// Checks the two parsers and the formatter of cash counts, mostly with tables of texts. CountsOf
// builds expected counts from face values, so that the cases do not depend on positions in
// kDenominations. ParseCashCounts is held to strict rules on sides and repeats, ParseItems to
// looser ones, and FormatCashCounts to fixed strings and to being read back by ParseCashCounts.
Counts CountsOf(std::initializer_list<std::pair<long, long long>> entries) {
  Counts counts{};
  // Entries of one value add up. Each value has to be a known denomination, because the index is
  // dereferenced directly.
  for (const auto& entry : entries) counts[*DenominationIndex(entry.first)] += entry.second;
  return counts;
}

// The counts of a refused text are not compared, so those rows just carry an empty Counts.
struct OposCase {
  const char* text;
  CashCountsError error;
  Counts counts;
};

// Without a ";" the whole text is the coin side, so "500:1" passes and "1000:1" does not. A count
// of 0 still names its denomination, which makes ";1000:1,1000:0" a repeat.
TEST(CashCounts, ReadsTheOposFormAndRejectsWhatIsNotInIt) {
  const OposCase cases[] = {
      {"10:5,100:2;1000:3", CashCountsError::kNone, CountsOf({{10, 5}, {100, 2}, {1000, 3}})},
      {";1000:3", CashCountsError::kNone, CountsOf({{1000, 3}})},
      {"500:1;", CashCountsError::kNone, CountsOf({{500, 1}})},
      {"500:1", CashCountsError::kNone, CountsOf({{500, 1}})},
      {"1:0;10000:0", CashCountsError::kNone, Counts{}},
      {"100:1,1:2,50:0;10000:1,1000:2", CashCountsError::kNone,
       CountsOf({{100, 1}, {1, 2}, {1000, 2}, {10000, 1}})},
      // Coins before the ";", bills after it, each denomination once: as a device checks a text
      // for its exit.
      {"1000:1", CashCountsError::kWrongSide, Counts{}},
      {"10000:9", CashCountsError::kWrongSide, Counts{}},
      {"1000:1;500:2", CashCountsError::kWrongSide, Counts{}},
      {";500:1", CashCountsError::kWrongSide, Counts{}},
      {"10:1;1000:1,5:1", CashCountsError::kWrongSide, Counts{}},
      {"100:1,100:2", CashCountsError::kRepeated, Counts{}},
      {"10:1,10:1;", CashCountsError::kRepeated, Counts{}},
      {";1000:1,1000:0", CashCountsError::kRepeated, Counts{}},
      {"", CashCountsError::kMalformed, Counts{}},
      {";", CashCountsError::kMalformed, Counts{}},
      {"1:1;;1000:1", CashCountsError::kMalformed, Counts{}},
      {"1:1;1000:1;5:1", CashCountsError::kMalformed, Counts{}},
      {"1000", CashCountsError::kMalformed, Counts{}},
      {"1000:", CashCountsError::kMalformed, Counts{}},
      {":3", CashCountsError::kMalformed, Counts{}},
      {"1000:x", CashCountsError::kMalformed, Counts{}},
      {"1000:-1", CashCountsError::kMalformed, Counts{}},
      {"1000:+1", CashCountsError::kMalformed, Counts{}},
      {"1000: 1", CashCountsError::kMalformed, Counts{}},
      {"1:1,,5:1", CashCountsError::kMalformed, Counts{}},
      {"1:1,", CashCountsError::kMalformed, Counts{}},
      {"1000:1000001", CashCountsError::kMalformed, Counts{}},
      {"1000:99999999999999999999", CashCountsError::kMalformed, Counts{}},
      {"3:1", CashCountsError::kUnknownDenomination, Counts{}},
      {"1:1;20000:1", CashCountsError::kUnknownDenomination, Counts{}},
  };
  // Some malformed rows, such as "1000:x", also have a bill on the coin side, so they fix which
  // error wins: the malformed one.
  for (const OposCase& c : cases) {
    // All rows share the same checks, so the trace is what tells which text failed.
    SCOPED_TRACE(c.text);
    const ParsedCashCounts parsed = ParseCashCounts(c.text);
    EXPECT_EQ(parsed.error, c.error);
    if (c.error == CashCountsError::kNone) {
      EXPECT_EQ(parsed.counts, c.counts);
    } else {
      // Only the presence of a message matters here; AnErrorSaysWhatWasExpected looks at the
      // wording.
      EXPECT_FALSE(parsed.message.empty());
    }
  }
}

// "1:0" leaves the same count as a coin that is not mentioned; only the named flags tell the two
// apart.
TEST(CashCounts, TheOposFormRemembersWhichDenominationsItNamed) {
  const ParsedCashCounts parsed = ParseCashCounts("1:0,100:4;5000:2");
  ASSERT_EQ(parsed.error, CashCountsError::kNone);
  for (size_t i = 0; i < kDenominationCount; ++i) {
    const long value = kDenominations[i].value;
    // Runs over the whole table, so a flag set for a denomination the text lacks fails too.
    EXPECT_EQ(parsed.named[i], value == 1 || value == 100 || value == 5000) << value;
  }
}

// The result is a list, not totals: 1000 given twice stays two entries, and bills may come before
// coins. A ";" may replace one comma, but needs an item on both sides.
TEST(CashCounts, ItemListsKeepTheirOrderAndTakeOneOptionalSemicolon) {
  struct Case {
    const char* text;
    std::vector<std::pair<long, long long>> items;  // empty: refused
  };
  const Case cases[] = {
      {"1000:2,500:1", {{1000, 2}, {500, 1}}},
      {"500:1;1000:2", {{500, 1}, {1000, 2}}},
      {"1000:2;500:1", {{1000, 2}, {500, 1}}},
      {"1000:1,500:1,1000:1", {{1000, 1}, {500, 1}, {1000, 1}}},
      {"10000:0", {{10000, 0}}},
      {"", {}},
      {";1000:1", {}},
      {"1000:1;", {}},
      {"1000:1,;500:1", {}},
      {"1000:1;500:1;5:1", {}},
      {"1000:1 500:1", {}},
      {"7:1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ParsedItems parsed = ParseItems(c.text);
    // An empty list can stand for a refusal because the empty text is itself refused, so no
    // accepted row expects zero items.
    if (c.items.empty()) {
      EXPECT_NE(parsed.error, CashCountsError::kNone);
      EXPECT_TRUE(parsed.items.empty());
      continue;
    }
    ASSERT_EQ(parsed.error, CashCountsError::kNone) << parsed.message;
    // An ASSERT, because the loop below indexes parsed.items by the expected size.
    ASSERT_EQ(parsed.items.size(), c.items.size());
    for (size_t i = 0; i < c.items.size(); ++i) {
      // An item holds an index into kDenominations, which is turned back into the face value to
      // compare.
      EXPECT_EQ(kDenominations[parsed.items[i].index].value, c.items[i].first);
      EXPECT_EQ(parsed.items[i].count, c.items[i].second);
    }
  }
}

TEST(CashCounts, WritesEveryDenominationCoinsThenBills) {
  Counts start{};
  // The counts come from the table's own start values, so the string and the total below also pin
  // those values.
  for (size_t i = 0; i < kDenominationCount; ++i) start[i] = kDenominations[i].start;
  EXPECT_EQ(FormatCashCounts(start),
            "1:50,5:40,10:50,50:30,100:50,500:20;1000:30,2000:5,5000:5,10000:3");
  // Zero counts are written out too, so a written text names all ten denominations.
  EXPECT_EQ(FormatCashCounts(Counts{}),
            "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0");
  // The coins make 50 + 200 + 500 + 1500 + 5000 + 10000 = 17250 and the bills 30000 + 10000 +
  // 25000 + 30000 = 95000.
  EXPECT_EQ(Total(start), 112250);
  // What the device writes, it reads back.
  EXPECT_EQ(ParseCashCounts(FormatCashCounts(start)).counts, start);
}

// Matches fragments only, so the wording around them can change without breaking the test.
TEST(CashCounts, AnErrorSaysWhatWasExpected) {
  EXPECT_THAT(ParseCashCounts("3:1").message, HasSubstr("1,5,10,50,100,500;1000,2000,5000,10000"));
  EXPECT_THAT(ParseCashCounts("1000:1").message, HasSubstr("the bill 1000 before it"));
  EXPECT_THAT(ParseCashCounts(";5:1").message, HasSubstr("the coin 5 after it"));
  EXPECT_THAT(ParseCashCounts("5:1,5:1").message, HasSubstr("5 twice"));
  EXPECT_THAT(ParseCashCounts("1000").message, HasSubstr("VALUE:COUNT"));
  // A long bad text must not be repeated whole in the message: 5000 characters in, fewer than 200
  // out.
  EXPECT_THAT(ParseItems(std::string(5000, 'x')).message.size(), ::testing::Lt(200u));
}

}  // namespace
}  // namespace cash_changer_sim
