// The plugin's two modes side by side: the control on the platform thread (the default) and on
// the plugin's device thread ("useDeviceThread" {"enabled": true}), each measured the same way:
//
// - Per call, with zero delays, each call of the round delivered at once
//   (EngineDriverSendMessageNow), its reply then awaited by pumping the platform thread:
//   - how long the call holds the platform thread: on the platform thread, the whole call; on the
//     device thread, the hand-over (the delivery, until the handler has returned) plus the
//     dispatch of each message that delivered the reply (the mailbox's wake-up: the plugin's
//     window procedure sends the reply), not the time the platform thread waited for the device
//     thread in between, nor the taking of the messages from the queue (PeekMessageW, the loop's
//     work; reported apart);
//   - its round trip, from the delivery until the reply is in; the device mode's round trip less
//     the platform mode's, method by method, is what the hand-over adds.
// - With a slow device: a 10 ms timer on the platform thread (tick_recorder.h) while one call is
//   posted to the engine (EngineDriverPostMessage, as an app's call comes) and the thread pumps
//   until its reply is in, then 100 ms more: the longest gap between two ticks, during a dispense
//   that the simulator delays by 2 s and a claim that it delays by 5 s; and the same with no call,
//   for what the timer gives on this machine.
//
// Goals (goals.h) are stated beside each figure; nothing is asserted.
#ifndef DEVKIT_BENCH_MODE_BENCH_H_
#define DEVKIT_BENCH_MODE_BENCH_H_

#include <app_engine.h>

#include <nlohmann/json.hpp>

namespace torvane_bench {

// `engine` has the plugin and the null handler; the device is open, claimed and enabled on the
// platform thread, with the events listener set. `rounds` rounds of per-call timings in each
// mode. Leaves the control on the platform thread, open, as it found it.
nlohmann::json MeasureModes(engine_driver::AppEngine& engine, int rounds);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_MODE_BENCH_H_
