// Reading the simulator's JSON answers: the money and the states of a "state" answer, and what an
// action's answer says (done, with what it took, or refused and why).
#ifndef DEVKIT_PANEL_SIM_ANSWERS_H_
#define DEVKIT_PANEL_SIM_ANSWERS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane_panel {

// One entry of a cash-counts text ("1000:2"); `bill` for the entries after its ";".
struct CashCount {
  long long value = 0;
  long long count = 0;
  bool bill = false;
};

// A cash-counts text ("1:50,5:40;1000:30,2000:5"): each entry VALUE:COUNT of decimal digits,
// separated by ",", with at most one ";" between the coins and the bills. Empty text is no entry.
// Nothing (and *error) for any other text.
std::optional<std::vector<CashCount>> ParseCashCounts(std::string_view text, std::string* error);

// The value of `counts` (the sum of value × count); nothing when it would not fit in 64 bits.
std::optional<long long> CashAmount(const std::vector<CashCount>& counts);

// The count of denomination `value` in `counts`, 0 when it is not named.
long long CountOf(const std::vector<CashCount>& counts, long long value);

struct DeviceState {
  std::vector<CashCount> stock;  // its entries are the denominations, in the simulator's order
  std::vector<CashCount> escrow;
  std::vector<CashCount> exit;
  std::vector<CashCount> cashbox;
  long long deposit_status = 0;
  long long device_status = 0;
  std::string state;  // "enabled", "claimed", "open" or "closed"
  bool claimed = false;
};

// A "state" answer; nothing (and *error) when the text is not one.
std::optional<DeviceState> ParseStateAnswer(std::string_view answer, std::string* error);

struct ActionAnswer {
  bool done = false;  // "ok": true
  std::string error;  // why it was refused (its "error")
  std::optional<std::vector<CashCount>> taken;  // "take" and "cashbox empty": what was taken
};

// An action's answer; nothing (and *error) when the text is not an answer.
std::optional<ActionAnswer> ParseActionAnswer(std::string_view answer, std::string* error);

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_SIM_ANSWERS_H_
