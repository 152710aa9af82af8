// How long a paying-out call holds the platform thread beyond the device's own time, with the
// simulated device taking a fixed time to pay (a delay on its member): the call less that delay,
// and the call less the device's own time measured by calling the member directly with the same
// delay (which also counts how far the device oversleeps). Each call is delivered at once
// (EngineDriverSendMessageNow), as the per-method figures are. (With zero delays a call holds the
// thread for the whole call: the per-method figures.) The control on the platform thread.
#ifndef DEVKIT_BENCH_HOLD_BENCH_H_
#define DEVKIT_BENCH_HOLD_BENCH_H_

#include <app_engine.h>

#include <nlohmann/json.hpp>

namespace torvane_bench {

nlohmann::json MeasureHoldWithDelay(engine_driver::AppEngine& engine, int delay_ms, int calls);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_HOLD_BENCH_H_
