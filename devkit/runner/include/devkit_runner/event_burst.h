// The event run's source: a burst of numbered StatusUpdateEvents that the simulated device fires
// at the instance holding its claim, asked for through the control surface. The events' data count
// up from the burst's first number, one a step. The device fires them through the platform
// thread's message loop, or from a worker thread of its own when the simulator was activated with
// CASH_CHANGER_SIM_WORKER_EVENTS; a new burst counts its fired events from 0 again.
#ifndef DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_EVENT_BURST_H_
#define DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_EVENT_BURST_H_

#include <nlohmann/json.hpp>

#include <cstdint>

namespace devkit_runner {

// Starts a burst of `count` events numbered from `first` ("burst COUNT FIRST"), or one that fires
// for `milliseconds` ("burst for MS FIRST"). The answer: "status" 0 when it started.
nlohmann::json StartBurst(int64_t count, int64_t first);
nlohmann::json StartBurstFor(uint64_t milliseconds, int64_t first);

// The last burst, as the device tells it: still firing, and how many it fired (-1 when the answer
// does not say).
struct BurstState {
  bool running = false;
  int64_t fired = -1;
};
BurstState ReadBurst();

}  // namespace devkit_runner

#endif  // DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_EVENT_BURST_H_
