// Finding the coins and bills that pay an amount exactly from a stock.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_CHANGE_SEARCH_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_CHANGE_SEARCH_H_

#include <optional>

#include "money/cash_counts.h"

namespace cash_changer_sim {

// Counts, none above the stock's, whose total is exactly `amount`, or nothing when no such
// combination exists (or `amount` is not positive). The search is exhaustive: it tries the larger
// denominations first, as many of each as can be used, and backs off when the rest cannot be paid,
// so it finds a combination whenever one exists (6000 from one 5000 and three 2000 is paid with the
// three 2000), and among the first it meets one with few pieces.
std::optional<Counts> FindChange(long long amount, const Counts& stock);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_CHANGE_SEARCH_H_
