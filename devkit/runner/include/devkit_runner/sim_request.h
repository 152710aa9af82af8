// The simulated cash changer's control surface for a run in the same process: one line in
// (CashChangerSimRequest), its JSON answer out.
#ifndef DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_SIM_REQUEST_H_
#define DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_SIM_REQUEST_H_

#include <nlohmann/json.hpp>

#include <string>

namespace devkit_runner {

// Carries `line` out and gives its answer parsed, with "status" (0 done, 1 refused) added; an
// answer that is not JSON gives an object with the status alone.
nlohmann::json SimRequest(const std::string& line);

}  // namespace devkit_runner

#endif  // DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_SIM_REQUEST_H_
