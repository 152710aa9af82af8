// The event flood, on the posted path: the simulator's worker thread fires StatusUpdateEvents as
// fast as it can for 10 s (--count gives the seconds) while the platform thread is busy and pumps
// no message, and a deposit's DataEvent comes in among them once the plugin's queue is full. The
// queue holds its bound of 4096 events and no more, so the private memory stays bounded; what it
// cannot hold is dropped and traced once, "TorvanePlugin event queue full, events dropped: N",
// with every fired event either delivered or counted in N; and since the dropped burst held a
// DataEvent, the plugin sets DataEventEnabled again, so the deposit's next item is counted and its
// DataEvent reaches the app.
//
//   event_flood_test [--count SECONDS] [--seed S]
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cash_changer_sim.h"
#include "device_session.h"
#include "figures.h"
#include "method_catalogue.h"
#include "private_memory.h"
#include "reply_checks.h"
#include "run_options.h"
#include "trace_file.h"
#include "trace_watch.h"
#include "watchdog.h"

namespace sim_run {
namespace {

using torvane_test::Watchdog;

using engine_driver::AppEngine;
using engine_driver::MethodReply;

constexpr uint64_t kFloodSeconds = 10;
// The plugin's bound on the events queued for the platform thread.
constexpr uint64_t kQueueBound = 4096;
// How far the private memory may grow while the flood runs: the full queue and the heaps around
// it. Without a bound the queue would take hundreds of MiB in the same time.
constexpr size_t kBoundedBytes = 8 * 1024 * 1024;

int64_t Fired(DeviceSession& session) {
  const nlohmann::json answer = session.Sim("burst");
  return answer.contains("fired") ? answer["fired"].get<int64_t>() : -1;
}

TEST(EventFlood, QueueBoundedDropTracedOnceDataEventRearmedAfterTheDrop) {
  const run_support::RunOptions options = run_support::ReadRunOptions(kFloodSeconds);
  Figures figures("event_flood path=posted", options);
  {
    run_support::TraceFile trace(L"event_flood.trace");
    Watchdog watchdog("the event flood", static_cast<int>(options.count) + 120, trace.console());
    TraceWatch watch(trace, figures);
    DeviceSession session(CASH_CHANGER_SIM_WORKER_EVENTS);
    figures.Check(session.ready(), "the simulator or the plugin did not start");
    const MethodReply open = session.Call(catalogue::kOpenCashChanger);
    figures.Check(OpenedReply(open), "openCashChanger " + engine_driver::Describe(open));
    const MethodReply deposit = session.Call(catalogue::kStartDeposit);
    figures.Check(deposit.kind == MethodReply::Kind::kSuccess,
                  "startDeposit " + engine_driver::Describe(deposit));
    AppEngine::PumpMessages();
    session.TakeEvents();
    watch.Look("before the flood");
    const size_t memory_before = torvane_test::CommittedPrivateBytes();

    // From here the platform thread is busy until the flood is over: it pumps no message.
    const nlohmann::json started =
        session.Sim("burst for " + std::to_string(options.count * 1000) + " 1");
    figures.Check(started["status"] == 0, "the flood was refused: " + started.dump());
    size_t memory_peak = memory_before;
    bool inserted = false;
    for (;;) {
      const nlohmann::json burst = session.Sim("burst");
      const int64_t fired = burst.contains("fired") ? burst["fired"].get<int64_t>() : -1;
      // Two items once the queue is surely full: the first one's DataEvent is dropped.
      if (!inserted && fired > static_cast<int64_t>(2 * kQueueBound)) {
        figures.Check(session.Sim("insert 1000:2")["status"] == 0, "insert refused");
        inserted = true;
      }
      const size_t memory = torvane_test::CommittedPrivateBytes();
      if (memory > memory_peak) memory_peak = memory;
      if (!burst.value("running", false) || fired < 0) break;
      ::Sleep(50);
    }
    // The worker's last event is on its way once the burst has stopped taking new ones; it reaches
    // the plugin's queue well within this pause, even on a machine busy with other tests.
    ::Sleep(2000);
    const int64_t fired = Fired(session);
    figures.Check(inserted, "the flood ended before it had filled the queue twice over");

    // The platform thread is free again: it delivers what the queue holds, reports the drop and
    // lets the control go on with its DataEvents.
    uint64_t status_events = 0;
    int32_t last_status = 0;
    std::vector<int32_t> data_events;
    const uint64_t deadline = NowMs() + 30000;
    while (data_events.empty() && NowMs() < deadline) {
      AppEngine::PumpMessagesFor(50);
      for (const SentEvent& event : session.TakeEvents()) {
        if (event.method == "DataEvent") {
          data_events.push_back(event.value);
        } else if (figures.Check(event.method == "StatusUpdateEvent",
                                 "an unexpected event " + event.method)) {
          figures.Check(event.value == last_status + 1,
                        "StatusUpdateEvent " + std::to_string(event.value) + " after " +
                            std::to_string(last_status));
          last_status = event.value;
          ++status_events;
        }
      }
    }
    AppEngine::PumpMessagesFor(100);
    for (const SentEvent& event : session.TakeEvents()) {
      if (event.method == "DataEvent") data_events.push_back(event.value);
      if (event.method == "StatusUpdateEvent") ++status_events;
    }
    watch.Look("after the flood");
    const size_t memory_after = torvane_test::CommittedPrivateBytes();

    figures.Check(memory_peak <= memory_before + kBoundedBytes,
                  "private memory grew from " + Kib(memory_before) + " to " + Kib(memory_peak) +
                      " during the flood");
    figures.Check(status_events == kQueueBound,
                  "delivered " + std::to_string(status_events) +
                      " StatusUpdateEvents, not the queue's bound of " +
                      std::to_string(kQueueBound));
    figures.Check(watch.drop_lines() == 1,
                  "the drop was traced " + std::to_string(watch.drop_lines()) +
                      " times, not once");
    // Every fired event, the dropped DataEvent included, was delivered or counted as dropped.
    figures.Check(status_events + watch.dropped() == static_cast<uint64_t>(fired) + 1,
                  std::to_string(status_events) + " delivered + " +
                      std::to_string(watch.dropped()) + " dropped, for " +
                      std::to_string(fired) + " StatusUpdateEvents and one DataEvent fired");
    // The first item's DataEvent was dropped; the re-arm lets the second one be counted.
    figures.Check(data_events == std::vector<int32_t>{2000},
                  "DataEvents after the flood: " + std::to_string(data_events.size()) +
                      (data_events.empty() ? std::string()
                                           : ", the first " + std::to_string(data_events[0])) +
                      "; expected one, 2000, after the re-arm");
    figures.SetCases(static_cast<uint64_t>(fired < 0 ? 0 : fired));
    figures.Set("path", "posted");
    figures.Set("flood_seconds", options.count);
    figures.Set("events_fired", static_cast<uint64_t>(fired < 0 ? 0 : fired));
    figures.Set("events_per_second",
                static_cast<uint64_t>(fired < 0 ? 0 : fired) / (options.count ? options.count : 1));
    figures.Set("status_events_delivered", status_events);
    figures.Set("events_dropped", watch.dropped());
    figures.Set("drop_lines", watch.drop_lines());
    figures.Set("data_events_after_rearm", data_events.size());
    figures.Set("memory_before", Kib(memory_before));
    figures.Set("memory_peak", Kib(memory_peak));
    figures.Set("memory_after", Kib(memory_after));
  }
  figures.Report();
}

}  // namespace
}  // namespace sim_run
