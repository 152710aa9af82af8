// Engine lifecycles: engines are made (the plugin registered with each) and destroyed in an order
// the seed gives, while the engine whose plugin holds the simulated device gets a burst of
// StatusUpdateEvents — so engines, the holder among them, go while its events are on their way.
// Each event path is run: posted (the simulator fires from a worker thread of its own, without
// end until the holder goes, and the plugin queues for the platform thread) and same thread (the
// simulator fires a shorter burst from the platform thread's message loop, whose message may
// still wait when the engine goes). Some are shut down as a runner does (the
// registrar first, messages pumped, then the engine), others destroyed at once. No plugin sends
// anything to an engine that is gone (the engine counts such sends), each engine gets only its own
// plugin's events, in order, a destroyed holder gives the claim back so the next engine opens the
// device at once, and nothing crashes.
//
//   engine_lifecycles_test [--count STEPS] [--seed S]     (default: 300 steps)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "burst_events.h"
#include "cash_changer_sim.h"
#include "device_session.h"
#include "figures.h"
#include "method_catalogue.h"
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

using end_to_end::Integer;
using engine_driver::AppEngine;
using engine_driver::MethodReply;

constexpr uint64_t kSteps = 300;
constexpr size_t kMostEngines = 4;

struct Path {
  const char* name;
  DWORD sim_options;
  // The events of each holder's burst. On the worker, longer than any holder lives: it ends when
  // the holder lets the claim go. Through the message loop, fired all at once when it pumps.
  long burst_events;
  // Whether every fired event reaches the app: through the message loop the plugin forwards each
  // at once, so none can wait in its queue when its engine goes.
  bool delivers_all;
};

const Path kPaths[] = {
    {"posted", CASH_CHANGER_SIM_WORKER_EVENTS, 100000000, false},
    {"same_thread", 0, 500, true},
};

// One engine of the app, with the plugin registered and the checks of the events it receives.
struct LiveEngine {
  explicit LiveEngine(Figures& figures) : events(figures) {
    engine = std::make_unique<AppEngine>();
    engine->set_keeps_replies(false);
    registered = engine->LoadPlugin() != nullptr;
  }
  std::unique_ptr<AppEngine> engine;
  BurstEvents events;
  bool registered = false;
  uint64_t id = 0;
};

class Lifecycles {
 public:
  Lifecycles(const Path& path, Figures& figures, run_support::Random& random, TraceWatch& watch)
      : path_(path), figures_(figures), random_(random), watch_(watch) {}

  void Step(uint64_t step) {
    const std::string when = "step " + std::to_string(step);
    const uint64_t choice = random_.Below(8);
    if (engines_.empty() || (choice < 3 && engines_.size() < kMostEngines)) {
      Make(when);
    } else if (choice < 5) {
      Destroy(random_.Index(engines_.size()), when);
    } else if (choice < 6 && holder_ >= 0) {
      const MethodReply reply =
          engines_[static_cast<size_t>(holder_)]->engine->Call(catalogue::kCheckChangerStatus);
      figures_.Check(reply == Integer(0), when + ": checkChangerStatus on the holder " +
                                              engine_driver::Describe(reply));
    } else {
      PumpSome(1 + random_.Below(32));
    }
    if (holder_ < 0 && !engines_.empty()) Hold(random_.Index(engines_.size()), when);
    TakeEvents(when);
    watch_.Look(when);
  }

  void End() {
    while (!engines_.empty()) Destroy(engines_.size() - 1, "at the end");
    AppEngine::PumpMessagesFor(100);
    CountFired();
  }

  uint64_t made() const { return made_; }
  uint64_t destroyed() const { return destroyed_; }
  uint64_t holders_destroyed() const { return holders_destroyed_; }
  uint64_t shut_down_first() const { return shut_down_first_; }
  uint64_t events() const { return events_; }
  uint64_t fired() const { return fired_; }

 private:
  void Make(const std::string& when) {
    auto live = std::make_unique<LiveEngine>(figures_);
    live->id = ++made_;
    figures_.Check(live->registered, when + ": the plugin did not register with a new engine");
    engines_.push_back(std::move(live));
  }

  // Opens the device on one engine and starts its burst.
  void Hold(size_t index, const std::string& when) {
    LiveEngine& live = *engines_[index];
    const MethodReply open = live.engine->Call(catalogue::kOpenCashChanger);
    if (!figures_.Check(OpenedReply(open), when + ": engine " + std::to_string(live.id) +
                                               " could not open the device: " +
                                               engine_driver::Describe(open))) {
      return;
    }
    holder_ = static_cast<int>(index);
    CountFired();
    const nlohmann::json burst =
        SimRequest("burst " + std::to_string(path_.burst_events) + " " + std::to_string(next_first_));
    figures_.Check(burst["status"] == 0, when + ": the burst was refused: " + burst.dump());
    // The next holder's events number on from far beyond this one's.
    next_first_ += 1000000;
  }

  void Destroy(size_t index, const std::string& when) {
    TakeEvents(when);
    std::unique_ptr<LiveEngine> live = std::move(engines_[index]);
    engines_.erase(engines_.begin() + static_cast<std::ptrdiff_t>(index));
    const bool was_holder = holder_ == static_cast<int>(index);
    if (was_holder) {
      holder_ = -1;
      ++holders_destroyed_;
    } else if (holder_ > static_cast<int>(index)) {
      --holder_;
    }
    if (random_.OneIn(2)) {
      // As a runner shuts down: the plugin goes with the registrar, then messages still posted to
      // the thread are pumped before the engine itself goes.
      live->engine->DestroyRegistrar();
      PumpSome(1 + random_.Below(64));
      ++shut_down_first_;
    }
    live.reset();
    ++destroyed_;
    if (was_holder) {
      const nlohmann::json state = SimRequest("state");
      figures_.Check(state.value("claimed", true) == false,
                     when + ": the device is still claimed after its holder's engine went");
    }
  }

  // Adds what the last burst fired, before a new one starts (which counts from 0 again).
  void CountFired() {
    const nlohmann::json burst = SimRequest("burst");
    if (burst.contains("fired")) fired_ += burst["fired"].get<uint64_t>();
  }

  void TakeEvents(const std::string& when) {
    for (size_t i = 0; i < engines_.size(); ++i) {
      LiveEngine& live = *engines_[i];
      if (live.engine->registrar() == nullptr) continue;
      const std::vector<SentEvent> events = TakeSentEvents(*live.engine);
      events_ += events.size();
      if (static_cast<int>(i) != holder_ && !events.empty()) {
        figures_.Fail(when + ": engine " + std::to_string(live.id) + " got " +
                      std::to_string(events.size()) + " events while another plugin held the device");
      }
      live.events.Check(events, true, when + ", engine " + std::to_string(live.id));
    }
  }

  const Path& path_;
  Figures& figures_;
  run_support::Random& random_;
  TraceWatch& watch_;
  std::vector<std::unique_ptr<LiveEngine>> engines_;
  int holder_ = -1;
  int64_t next_first_ = 1;
  uint64_t made_ = 0;
  uint64_t destroyed_ = 0;
  uint64_t holders_destroyed_ = 0;
  uint64_t shut_down_first_ = 0;
  uint64_t events_ = 0;
  uint64_t fired_ = 0;
};

void RunLifecycles(const Path& path, const run_support::RunOptions& options) {
  Figures figures(std::string("engine_lifecycles path=") + path.name, options);
  run_support::Random random(options.seed);
  const size_t sends_before = EngineDriverSendsAfterShutdown();
  {
    run_support::TraceFile trace(L"engine_lifecycles.trace");
    Watchdog watchdog(std::string("the engine lifecycles on the ") + path.name + " path", 500,
                      trace.console());
    TraceWatch watch(trace, figures);
    SimActivation simulator(path.sim_options);
    figures.Check(simulator.active(), "the simulator did not start");
    Lifecycles lifecycles(path, figures, random, watch);
    uint64_t step = 0;
    for (; step < options.count && figures.failures() == 0 && simulator.active(); ++step) {
      lifecycles.Step(step);
    }
    lifecycles.End();
    watch.Look("at the end");
    const size_t sends_after_shutdown = EngineDriverSendsAfterShutdown() - sends_before;
    figures.Check(sends_after_shutdown == 0,
                  std::to_string(sends_after_shutdown) +
                      " messages sent to engines whose registrar was gone");
    if (path.delivers_all) {
      figures.Check(lifecycles.events() == lifecycles.fired(),
                    std::to_string(lifecycles.fired()) + " events fired, " +
                        std::to_string(lifecycles.events()) + " received");
    }
    figures.SetCases(step);
    figures.Set("path", path.name);
    figures.Set("engines_made", lifecycles.made());
    figures.Set("engines_destroyed", lifecycles.destroyed());
    figures.Set("holders_destroyed", lifecycles.holders_destroyed());
    figures.Set("registrar_shut_down_first", lifecycles.shut_down_first());
    figures.Set("events_fired", lifecycles.fired());
    figures.Set("events_received", lifecycles.events());
    figures.Set("events_dropped_by_queue", watch.dropped());
    figures.Set("sends_after_shutdown", sends_after_shutdown);
  }
  figures.Report();
}

TEST(EngineLifecycles, NothingSentToADestroyedEngineWhileEventsFireOnEachPath) {
  const run_support::RunOptions options = run_support::ReadRunOptions(kSteps);
  for (const Path& path : kPaths) RunLifecycles(path, options);
}

}  // namespace
}  // namespace sim_run
