// The simulated device's control surface for the benchmark: one line in, its JSON answer out.
#ifndef DEVKIT_BENCH_SIM_SURFACE_H_
#define DEVKIT_BENCH_SIM_SURFACE_H_

#include <nlohmann/json.hpp>

#include <string>

namespace torvane_bench {

// Carries `line` out (CashChangerSimRequest) and gives its answer; an answer that is not JSON
// comes back as {"ok": false, "error": TEXT}.
nlohmann::json Sim(const std::string& line);

// The member call counts since the last "calls clear" ({"DispenseChange": 1, ...}).
nlohmann::json SimCalls();

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_SIM_SURFACE_H_
