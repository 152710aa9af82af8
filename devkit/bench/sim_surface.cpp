// The control surface through the simulator's own entry point.
#include "sim_surface.h"

#include <cash_changer_sim.h>

namespace torvane_bench {

// Hands one line to the simulator and copies the answer before freeing it. Parsing runs without
// exceptions, so bad JSON comes back as a discarded value, which Sim turns into an error object.
nlohmann::json Sim(const std::string& line) {
  char* answer = nullptr;
  ::CashChangerSimRequest(line.c_str(), &answer);
  const std::string text = answer != nullptr ? answer : "";
  ::CashChangerSimFree(answer);
  nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return {{"ok", false}, {"error", text}};
  return parsed;
}

nlohmann::json SimCalls() {
  nlohmann::json answer = Sim("calls");
  return answer.contains("calls") ? answer["calls"] : nlohmann::json::object();
}

}  // namespace torvane_bench
