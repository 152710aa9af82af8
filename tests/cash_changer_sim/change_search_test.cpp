// The search for the coins and bills that pay an amount: exact whenever the stock allows it, and
// none when it does not; and the simpler largest-first pass that gives up where it cannot go on.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "money/change_search.h"

namespace cash_changer_sim {
namespace {

Counts CountsOf(std::initializer_list<std::pair<long, long long>> entries) {
  Counts counts{};
  for (const auto& entry : entries) counts[*DenominationIndex(entry.first)] += entry.second;
  return counts;
}

Counts StartingFloat() {
  Counts counts{};
  for (size_t i = 0; i < kDenominationCount; ++i) counts[i] = kDenominations[i].start;
  return counts;
}

bool Within(const Counts& taken, const Counts& stock) {
  for (size_t i = 0; i < kDenominationCount; ++i) {
    if (taken[i] < 0 || taken[i] > stock[i]) return false;
  }
  return true;
}

struct Case {
  const char* name;
  Counts stock;
  long long amount;
  bool payable;
  Counts expected;  // when the case names the one answer
};

TEST(ChangeSearch, PaysWheneverTheStockAllowsAndOnlyThen) {
  const Case cases[] = {
      // Greedy would take the 5000 and be stuck with 1000 to pay.
      {"6000 from 5000x1 and 2000x3", CountsOf({{5000, 1}, {2000, 3}}), 6000, true,
       CountsOf({{2000, 3}})},
      {"8000 from 5000x1 and 2000x4", CountsOf({{5000, 1}, {2000, 4}}), 8000, true,
       CountsOf({{2000, 4}})},
      {"11000 from 10000, 5000 and 2000x3", CountsOf({{10000, 1}, {5000, 1}, {2000, 3}}), 11000,
       true, CountsOf({{5000, 1}, {2000, 3}})},
      {"60 from 50x1 and 10x6: the 50 first", CountsOf({{50, 1}, {10, 6}}), 60, true,
       CountsOf({{50, 1}, {10, 1}})},
      {"change of 1266 from the float", StartingFloat(), 1266, true,
       CountsOf({{1000, 1}, {100, 2}, {50, 1}, {10, 1}, {5, 1}, {1, 1}})},
      {"3 from a 5", CountsOf({{5, 1}}), 3, false, Counts{}},
      {"4000 from 5000x1 and 2000x1", CountsOf({{5000, 1}, {2000, 1}}), 4000, false, Counts{}},
      {"more than the stock holds", StartingFloat(), 112251, false, Counts{}},
      {"all of the float", StartingFloat(), 112250, true, StartingFloat()},
      {"nothing", StartingFloat(), 0, false, Counts{}},
      {"a negative amount", StartingFloat(), -500, false, Counts{}},
      {"from an empty stock", Counts{}, 1, false, Counts{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Counts> change = FindChange(c.amount, c.stock);
    ASSERT_EQ(change.has_value(), c.payable);
    if (!change) continue;
    EXPECT_EQ(Total(*change), c.amount);
    EXPECT_TRUE(Within(*change, c.stock));
    EXPECT_EQ(*change, c.expected);
  }
}

// Every amount up to the stock's total, for small random stocks, against the set of amounts that
// the stock can make (built by adding one piece at a time).
TEST(ChangeSearch, AgreesWithEveryAmountASmallStockCanMake) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 6; ++round) {
    Counts stock{};
    for (size_t i = 0; i < kDenominationCount; ++i) {
      const long value = kDenominations[i].value;
      stock[i] = value >= 5000 ? 0 : static_cast<long long>(random() % 4);
    }
    const long long total = Total(stock);
    std::vector<bool> makeable(static_cast<size_t>(total) + 1, false);
    makeable[0] = true;
    for (size_t i = 0; i < kDenominationCount; ++i) {
      for (long long piece = 0; piece < stock[i]; ++piece) {
        const long long value = kDenominations[i].value;
        for (long long sum = total; sum >= value; --sum) {
          if (makeable[static_cast<size_t>(sum - value)]) makeable[static_cast<size_t>(sum)] = true;
        }
      }
    }
    for (long long amount = 1; amount <= total; ++amount) {
      const std::optional<Counts> change = FindChange(amount, stock);
      ASSERT_EQ(change.has_value(), makeable[static_cast<size_t>(amount)])
          << "amount " << amount << " from " << FormatCashCounts(stock);
      if (change) {
        ASSERT_EQ(Total(*change), amount);
        ASSERT_TRUE(Within(*change, stock));
      }
    }
  }
}

// The simpler change-maker of many devices: largest first, as many as fit, never going back.
TEST(GreedyChange, TakesTheLargestFirstAndNeverGoesBack) {
  const Case cases[] = {
      {"6000 from 5000x1 and 2000x3: the 5000 leaves 1000 that nothing pays",
       CountsOf({{5000, 1}, {2000, 3}}), 6000, false, Counts{}},
      {"8000 from 5000x1 and 2000x4: stuck at 1000 again", CountsOf({{5000, 1}, {2000, 4}}), 8000,
       false, Counts{}},
      {"60 from 50x1 and 10x6", CountsOf({{50, 1}, {10, 6}}), 60, true,
       CountsOf({{50, 1}, {10, 1}})},
      {"change of 1266 from the float", StartingFloat(), 1266, true,
       CountsOf({{1000, 1}, {100, 2}, {50, 1}, {10, 1}, {5, 1}, {1, 1}})},
      {"as many of the largest as the stock has, then the next", CountsOf({{1000, 2}, {500, 5}}),
       4000, true, CountsOf({{1000, 2}, {500, 4}})},
      {"all of the float", StartingFloat(), 112250, true, StartingFloat()},
      {"more than the stock holds", StartingFloat(), 112251, false, Counts{}},
      {"nothing", StartingFloat(), 0, false, Counts{}},
      {"a negative amount", StartingFloat(), -500, false, Counts{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Counts> change = FindChangeGreedy(c.amount, c.stock);
    ASSERT_EQ(change.has_value(), c.payable);
    if (!change) continue;
    EXPECT_EQ(Total(*change), c.amount);
    EXPECT_TRUE(Within(*change, c.stock));
    EXPECT_EQ(*change, c.expected);
  }
}

// What the greedy pass pays, the full search pays too; the other way round it may not.
TEST(GreedyChange, PaysNothingTheFullSearchCannotPay) {
  std::mt19937 random(20240612);
  for (int round = 0; round < 20; ++round) {
    Counts stock{};
    for (size_t i = 0; i < kDenominationCount; ++i) {
      stock[i] = static_cast<long long>(random() % 5);
    }
    for (long long amount = 1; amount <= 20000; amount += 1 + static_cast<long long>(random() % 97)) {
      const std::optional<Counts> greedy = FindChangeGreedy(amount, stock);
      if (!greedy) continue;
      ASSERT_EQ(Total(*greedy), amount);
      ASSERT_TRUE(Within(*greedy, stock));
      ASSERT_TRUE(FindChange(amount, stock).has_value()) << amount;
    }
  }
}

TEST(ChangeSearch, AFullDeviceAndAnAmountItCannotMakeStillAnswers) {
  Counts full{};
  for (size_t i = 0; i < kDenominationCount; ++i) full[i] = kDenominations[i].capacity;
  full[*DenominationIndex(1)] = 0;
  full[*DenominationIndex(5)] = 0;
  // Every amount not a multiple of 10 needs a 1 or a 5.
  EXPECT_FALSE(FindChange(Total(full) - 3, full).has_value());
  const std::optional<Counts> change = FindChange(Total(full) - 10, full);
  ASSERT_TRUE(change.has_value());
  EXPECT_EQ(Total(*change), Total(full) - 10);
}

}  // namespace
}  // namespace cash_changer_sim
