// The event storm: the simulator fires a burst of numbered StatusUpdateEvents (100,000 unless
// --count says otherwise) while the app calls methods, pumps its messages and removes and sets
// its listener again, in an order the seed gives. Each event path is run: posted (the control
// fires on a worker thread of its own, the plugin queues the events for the platform thread) and
// same thread (the control fires from the platform thread's message loop, the plugin forwards at
// once). The app gets the events in firing order and none while its listener is removed, every
// call gets its normal reply, nothing crashes, and the process's private memory stays flat from
// the end of the storm's first burst to the end of the storm. The storm comes in bursts smaller
// than the plugin's queue, so that what the app misses it misses while its listener is removed
// or its thread is held in a call, not because the worker always outruns it.
//
//   event_storm_test [--count EVENTS] [--seed S]
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "burst_events.h"
#include "cash_changer_sim.h"
#include "device_session.h"
#include "figures.h"
#include "method_catalogue.h"
#include "private_memory.h"
#include "random.h"
#include "reply_checks.h"
#include "run_options.h"
#include "till_session.h"
#include "trace_file.h"
#include "trace_watch.h"
#include "watchdog.h"

namespace sim_run {
namespace {

using torvane_test::Watchdog;

using end_to_end::Args;
using end_to_end::Integer;
using end_to_end::StatusMap;
using engine_driver::MethodReply;
using flutter::EncodableValue;

constexpr uint64_t kStormEvents = 100000;
constexpr int32_t kFirst = 1000000;
constexpr uint64_t kBursts = 200;
// Growth of the private memory from the end of the first burst to the end that still counts as
// flat: the heaps settling, far below what keeping even a few bytes per event would take.
constexpr size_t kFlatBytes = 2 * 1024 * 1024;

struct Path {
  const char* name;
  DWORD sim_options;
};

const Path kPaths[] = {
    {"posted", CASH_CHANGER_SIM_WORKER_EVENTS},
    {"same_thread", 0},
};

// Calls the app makes during the storm, with the replies they get from a device at rest.
struct StormCall {
  const char* method;
  EncodableValue arguments;
  MethodReply reply;
};

std::vector<StormCall> StormCalls() {
  return {
      {catalogue::kGetCashBalance, EncodableValue(),
       StatusMap(0, EncodableValue(kFloatBalance), "success")},
      {catalogue::kCheckChangerStatus, EncodableValue(), Integer(0)},
      {catalogue::kCountClear, EncodableValue(), Integer(0)},
      {catalogue::kDispenseChange, Args({{"dispense", EncodableValue(0)}}),
       StatusMap(106, EncodableValue(0), "failured")},
  };
}

int64_t BurstFired(const nlohmann::json& answer) {
  return answer.contains("fired") ? answer["fired"].get<int64_t>() : -1;
}

void RunStorm(const Path& path, const run_support::RunOptions& options) {
  Figures figures(std::string("event_storm path=") + path.name, options);
  run_support::Random random(options.seed);
  const std::vector<StormCall> calls = StormCalls();
  {
    run_support::TraceFile trace(L"event_storm.trace");
    Watchdog watchdog(std::string("the event storm on the ") + path.name + " path", 500,
                      trace.console());
    TraceWatch watch(trace, figures);
    BurstEvents events(figures);
    DeviceSession session(path.sim_options);
    figures.Check(session.ready(), "the simulator or the plugin did not start");
    const MethodReply open = session.Call(catalogue::kOpenCashChanger);
    figures.Check(OpenedReply(open), "openCashChanger " + engine_driver::Describe(open));
    bool listening = true;
    uint64_t made = 0;
    uint64_t removals = 0;
    size_t memory_early = 0;
    size_t memory_peak = 0;
    uint64_t steps = 0;
    int64_t fired = 0;
    // The storm in bursts numbered on from one to the next; the memory after the first is the
    // early figure.
    const uint64_t per_burst = options.count / kBursts > 0 ? options.count / kBursts : 1;
    for (uint64_t burst = 0; burst < kBursts && figures.failures() == 0 && session.ready();
         ++burst) {
      const nlohmann::json started =
          session.Sim("burst " + std::to_string(per_burst) + " " +
                      std::to_string(kFirst + static_cast<int64_t>(burst * per_burst)));
      figures.Check(started["status"] == 0, "the burst was refused: " + started.dump());
      while (figures.failures() == 0 && session.Sim("burst").value("running", false)) {
        if (++steps % 16 == 0) {
          const size_t memory = torvane_test::CommittedPrivateBytes();
          if (memory > memory_peak) memory_peak = memory;
        }
        const uint64_t step = random.Below(10);
        if (step < 4) {
          const StormCall& call = calls[random.Index(calls.size())];
          const MethodReply reply = session.Call(call.method, call.arguments);
          const std::string wrong = CompareReply(reply, call.reply);
          figures.Check(wrong.empty(), std::string(call.method) + " during the storm: " + wrong);
          ++made;
        } else if (step < 5 && listening) {
          // Whatever was sent before the removal was allowed; nothing may follow it. The removal
          // is delivered at once, ahead of the wake-ups already queued, so that what was sent
          // before it is what the take saw.
          events.Check(session.TakeEvents(), true, "before removeEventsListener");
          session.engine().CallNow(catalogue::kRemoveEventsListener);
          listening = false;
          ++removals;
        } else if (step < 6 && !listening) {
          session.Call(catalogue::kSetEventsListener);
          listening = true;
        } else {
          PumpSome(1 + random.Below(64));
        }
        events.Check(session.TakeEvents(), listening, "during the storm");
        watch.Look("during the storm");
      }
      fired += BurstFired(session.Sim("burst"));
      if (burst == 0) memory_early = torvane_test::CommittedPrivateBytes();
    }
    if (!listening) session.Call(catalogue::kSetEventsListener);
    engine_driver::AppEngine::PumpMessagesFor(200);
    engine_driver::AppEngine::PumpMessages();
    events.Check(session.TakeEvents(), true, "after the storm");
    watch.Look("after the storm");
    const size_t memory_end = torvane_test::CommittedPrivateBytes();
    figures.Check(events.received() + watch.dropped() <= static_cast<uint64_t>(fired),
                  "more events received and dropped than fired: " +
                      std::to_string(events.received()) + " + " +
                      std::to_string(watch.dropped()) + " > " + std::to_string(fired));
    if (memory_early != 0) {
      figures.Check(memory_end <= memory_early + kFlatBytes,
                    "private memory grew from " + Kib(memory_early) + " to " + Kib(memory_end));
    }
    figures.SetCases(static_cast<uint64_t>(fired < 0 ? 0 : fired));
    figures.Set("path", path.name);
    figures.Set("events_fired", static_cast<uint64_t>(fired < 0 ? 0 : fired));
    figures.Set("events_received", events.received());
    figures.Set("events_dropped_by_queue", watch.dropped());
    figures.Set("calls", made);
    figures.Set("listener_removals", removals);
    figures.Set("memory_early", Kib(memory_early));
    figures.Set("memory_peak", Kib(memory_peak));
    figures.Set("memory_end", Kib(memory_end));
  }
  figures.Report();
}

TEST(EventStorm, EventsInOrderNoneAfterRemovalMemoryFlatOnEachPath) {
  const run_support::RunOptions options = run_support::ReadRunOptions(kStormEvents);
  for (const Path& path : kPaths) RunStorm(path, options);
}

}  // namespace
}  // namespace sim_run
