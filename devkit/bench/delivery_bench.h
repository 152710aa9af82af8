// What the engine's posted delivery costs: the null handler's call sent as an app's message is
// (EngineDriverSendMessage: posted to the engine's window, and the thread pumped until the
// handler has answered) against the same call delivered at once (EngineDriverSendMessageNow),
// alternately, in the same engine. The per-method figures use the delivery at once, so that they
// are the plugin's cost and not the engine's; this is the engine's share that an app's call adds.
#ifndef DEVKIT_BENCH_DELIVERY_BENCH_H_
#define DEVKIT_BENCH_DELIVERY_BENCH_H_

#include <app_engine.h>

#include <nlohmann/json.hpp>

namespace torvane_bench {

// `calls` of each delivery.
nlohmann::json MeasureDelivery(engine_driver::AppEngine& engine, int calls);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_DELIVERY_BENCH_H_
