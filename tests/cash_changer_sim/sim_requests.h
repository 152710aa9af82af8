// What the simulator's tests and the end-to-end tests ask of the simulated device through its
// control surface: one request with its JSON answer, and the value of the money it holds.
#ifndef TORVANE_TESTS_CASH_CHANGER_SIM_SIM_REQUESTS_H_
#define TORVANE_TESTS_CASH_CHANGER_SIM_SIM_REQUESTS_H_

#include <nlohmann/json.hpp>

#include <string>

namespace sim_test {

// One control-surface request (CashChangerSimRequest); its answer parsed, and its status in
// "status". A missing answer fails the test.
nlohmann::json SimRequest(const std::string& request);

// The value of a cash-counts text (either separator between entries).
long long ValueOf(const std::string& cash_counts);

// The value of the money the device holds or has paid out: stock, escrow, exit, cash box.
long long MoneyHeld();

}  // namespace sim_test

#endif  // TORVANE_TESTS_CASH_CHANGER_SIM_SIM_REQUESTS_H_
