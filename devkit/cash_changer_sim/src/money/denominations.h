// The simulated device's currency: the JPY coins and bills it holds, in the order of its
// CurrencyCashList, with each denomination's starting float, capacity and fill thresholds.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_DENOMINATIONS_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_DENOMINATIONS_H_

#include <array>
#include <cstddef>
#include <optional>

namespace cash_changer_sim {

struct Denomination {
  long value;        // face value in yen
  bool bill;         // a bill (after the ";" of a cash-counts text), else a coin
  long start;        // the starting float
  long near_empty;   // near empty at this count or below (and above 0)
  long near_full;    // near full at this count or above
  long capacity;     // full at this count; the stock never holds more
};

inline constexpr size_t kDenominationCount = 10;

// Coins first, then bills, each in ascending order: the CurrencyCashList order.
inline constexpr std::array<Denomination, kDenominationCount> kDenominations = {{
    {1, false, 50, 10, 180, 200},
    {5, false, 40, 10, 180, 200},
    {10, false, 50, 10, 180, 200},
    {50, false, 30, 10, 180, 200},
    {100, false, 50, 10, 180, 200},
    {500, false, 20, 5, 90, 100},
    {1000, true, 30, 5, 90, 100},
    {2000, true, 5, 2, 45, 50},
    {5000, true, 5, 2, 45, 50},
    {10000, true, 3, 1, 45, 50},
}};

inline constexpr char kCurrencyCode[] = "JPY";

// The index of the denomination with face value `value`.
std::optional<size_t> DenominationIndex(long long value);

// "1,5,10,50,100,500;1000,2000,5000,10000": the CurrencyCashList, DepositCashList and
// ExitCashList of the one exit.
const char* CashList();

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MONEY_DENOMINATIONS_H_
