// The burst requests of the control surface.
#include "devkit_runner/event_burst.h"

#include <string>

#include "devkit_runner/sim_request.h"

namespace devkit_runner {

// Each burst operation becomes one text line for SimRequest; StartBurst(3, 7), for example, sends
// "burst 3 7".
nlohmann::json StartBurst(int64_t count, int64_t first) {
  return SimRequest("burst " + std::to_string(count) + " " + std::to_string(first));
}

nlohmann::json StartBurstFor(uint64_t milliseconds, int64_t first) {
  return SimRequest("burst for " + std::to_string(milliseconds) + " " + std::to_string(first));
}

// The bare word "burst", without numbers, asks for the state; an answer without "running" reads as
// not running.
BurstState ReadBurst() {
  const nlohmann::json answer = SimRequest("burst");
  BurstState state;
  state.running = answer.value("running", false);
  // Without "fired" in the answer, the field keeps the value BurstState starts with.
  if (answer.contains("fired")) state.fired = answer["fired"].get<int64_t>();
  return state;
}

}  // namespace devkit_runner
