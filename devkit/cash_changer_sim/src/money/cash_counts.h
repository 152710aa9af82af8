// Cash-counts texts: counts per denomination ("1:20,5:18;1000:3": coins, ";", bills), how the
// device writes them (every denomination, in CurrencyCashList order) and how it reads them.
//
// Two readers, for the two kinds of text the device is given:
//   ParseCashCounts  the OPOS form of DispenseCash, AdjustCashCounts and the outside dispense,
//                    checked as a device checks what it is to pay out or count: entries
//                    "value:count" separated by ",", one optional ";" before the bills, either
//                    side of it possibly empty; coins before the ";" and bills after it (a text
//                    without ";" is coins only), and each denomination at most once.
//   ParseItems       the control surface's list ("insert 1000:2,500:1"): the same entries in any
//                    order, "," or one ";" between them, kept in the order given, a
//                    denomination as often as wanted.
// Neither accepts blanks, signs, empty entries or counts above kMaxEntryCount.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_CASH_COUNTS_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_CASH_COUNTS_H_

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "money/denominations.h"

namespace cash_changer_sim {

// A count per denomination, indexed as kDenominations.
using Counts = std::array<long long, kDenominationCount>;

inline constexpr long long kMaxEntryCount = 1000000;

enum class CashCountsError {
  kNone,
  kMalformed,            // not in the form at all
  kUnknownDenomination,  // well formed, but a value that is not one of the currency's
  kWrongSide,            // a coin after the ";" or a bill before it (ParseCashCounts only)
  kRepeated,             // a denomination named twice (ParseCashCounts only)
};

struct ParsedCashCounts {
  CashCountsError error = CashCountsError::kNone;
  std::string message;  // what was expected, when there is an error
  Counts counts{};
  std::array<bool, kDenominationCount> named{};  // the denominations the text names
};

ParsedCashCounts ParseCashCounts(std::string_view text);

struct Item {
  size_t index;  // into kDenominations
  long long count;
};

struct ParsedItems {
  CashCountsError error = CashCountsError::kNone;
  std::string message;
  std::vector<Item> items;  // in the order given
};

ParsedItems ParseItems(std::string_view text);

// Every denomination, zeros included: "1:50,5:40,10:50,50:30,100:50,500:20;1000:30,...".
std::string FormatCashCounts(const Counts& counts);

// The value of the counts in yen.
long long Total(const Counts& counts);
// The value as an OPOS long (a DirectIO pData): at most 2147483647.
long TotalAsLong(const Counts& counts);
long long Pieces(const Counts& counts);

Counts Sum(const Counts& a, const Counts& b);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_CASH_COUNTS_H_
