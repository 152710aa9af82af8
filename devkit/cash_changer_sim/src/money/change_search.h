// Finding the coins and bills that pay an amount exactly from a stock.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_CHANGE_SEARCH_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_CHANGE_SEARCH_H_

#include <optional>

#include "money/cash_counts.h"

namespace cash_changer_sim {

// How DispenseChange finds the coins and bills (the control surface's `change`).
enum class ChangeMaker {
  kFull,    // FindChange: whatever combination the stock allows
  kGreedy,  // FindChangeGreedy: largest first, without going back
};

// Counts, none above the stock's, whose total is exactly `amount`, or nothing when no such
// combination exists (or `amount` is not positive). The search is exhaustive: it tries the larger
// denominations first, as many of each as can be used, and backs off when the rest cannot be paid,
// so it finds a combination whenever one exists (6000 from one 5000 and three 2000 is paid with the
// three 2000), and among the first it meets one with few pieces.
std::optional<Counts> FindChange(long long amount, const Counts& stock);

// What a simpler change-maker finds, as many devices have: the largest denomination first, as
// many of it as fit, then the next, without ever going back; nothing when that does not end
// exactly at `amount` (6000 from one 5000 and three 2000 is not paid: the 5000 leaves 1000).
std::optional<Counts> FindChangeGreedy(long long amount, const Counts& stock);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_CHANGE_SEARCH_H_
