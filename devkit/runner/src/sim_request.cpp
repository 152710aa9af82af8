// A control-surface line through the simulator's own entry point.
#include "devkit_runner/sim_request.h"

#include <cash_changer_sim.h>

namespace devkit_runner {

nlohmann::json SimRequest(const std::string& line) {
  char* answer = nullptr;
  const int status = ::CashChangerSimRequest(line.c_str(), &answer);
  nlohmann::json json = nlohmann::json::parse(answer == nullptr ? "{}" : answer, nullptr, false);
  ::CashChangerSimFree(answer);
  if (json.is_discarded()) json = nlohmann::json::object();
  json["status"] = status;
  return json;
}

}  // namespace devkit_runner
