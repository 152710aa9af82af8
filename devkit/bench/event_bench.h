// Events from the device to the app: a burst of status updates from the simulated device, each
// turned by the plugin into a call on the app's side, timed from the burst's start until the app's
// side has them all. The floor per event: the device firing it with no listener (the burst alone),
// the trace lines the plugin writes for one event written again to the same file, and the codec
// and the send (the null handler sending the same call).
//
// Two paths, each measured on its own: events fired on the platform thread (the simulator fires
// through that thread's message queue, the plugin forwards each at once), and events fired on the
// device's own worker thread (the plugin queues each and posts it to the platform thread).
#ifndef DEVKIT_BENCH_EVENT_BENCH_H_
#define DEVKIT_BENCH_EVENT_BENCH_H_

#include <app_engine.h>

#include <nlohmann/json.hpp>

#include "devkit_runner/trace_file.h"

namespace torvane_bench {

// `engine` has the plugin and the null handler; the device is open, claimed and enabled through
// the plugin with the events listener set. `posted` tells which path the simulator was activated
// for. `count` events are fired in bursts of `burst` (small enough for the plugin's queue on the
// posted path), and then all at once, which the report gives apart.
nlohmann::json MeasureEvents(engine_driver::AppEngine& engine,
                             const devkit_runner::TraceFile& traces, bool posted, int count,
                             int burst);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_EVENT_BENCH_H_
