// Timing the round, and slow calls against a timer, in both modes.
#include "mode_bench.h"

#include <flutter/method_call.h>
#include <flutter/standard_method_codec.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "clock.h"
#include "goals.h"
#include "method_bench.h"
#include "null_handler.h"
#include "sim_surface.h"
#include "tick_recorder.h"

namespace torvane_bench {
namespace {

using engine_driver::AppEngine;
using engine_driver::MethodReply;
using flutter::EncodableMap;
using flutter::EncodableValue;

constexpr UINT kTickPeriodMs = 10;
// The timer ticks this long before the call is posted, and after its reply is in.
constexpr DWORD kAroundCallMs = 100;
// The timer alone, with no call.
constexpr DWORD kIdleMs = 1000;
// The longest a reply is waited for.
constexpr double kReplyWaitUs = 30e6;
// How long the platform thread pumps after each round on the device thread, for the events the
// round caused to come through the mailbox.
constexpr DWORD kDeviceSettleMs = 5;

// The method is what goes over the channel; the member is what the simulator's delay line names.
struct SlowCall {
  const char* method;
  const char* member;  // the member the simulator delays
  int delay_ms;
};
// Each method must be in the round, where TimeSlowCall finds its arguments. The delays must stay
// well below kReplyWaitUs, 30 seconds, or the wait would end before the reply.
const SlowCall kSlowCalls[] = {
    {"dispenseChange", "DispenseChange", 2000},
    {"claimDevice", "ClaimDevice", 5000},
};

struct Mode {
  const char* name;
  bool device_thread;
};
// The order counts: the control starts on the platform thread, so the first mode needs no switch,
// and MeasureModes hands the two results to HandOver by position.
const Mode kModes[] = {{"platformThread", false}, {"deviceThread", true}};

// The vectors get one sample a round, so the same index means the same call in all of them. They
// are reused for both modes, while bench_case and bytes stay.
struct MethodTimes {
  const BenchCase* bench_case = nullptr;
  std::vector<uint8_t> bytes;  // the call, encoded once
  std::string reply;           // the reply of the first round
  std::vector<double> hold_us, handler_us, delivery_us, retrieval_us, round_trip_us;
};

// The handler and delivery times together are the hold. The round trip also takes in the waiting
// and the retrieval, so it is normally the longer.
struct CallTimes {
  double handler_us = 0;    // the delivery, until the plugin's handler has returned
  double delivery_us = 0;   // the window procedures that delivered the reply (device thread)
  double retrieval_us = 0;  // taking those messages from the queue (the loop's, not the plugin's)
  double round_trip_us = 0;
  MethodReply reply;
};

// Done once ahead of the rounds, which keeps the encoding out of the timings. The bytes are copied
// out of the codec's buffer, which is freed when this returns.
std::vector<uint8_t> Encode(const std::string& method, const EncodableValue& arguments) {
  const flutter::MethodCall<EncodableValue> call(method,
                                                 std::make_unique<EncodableValue>(arguments));
  return *flutter::StandardMethodCodec::GetInstance().EncodeMethodCall(call);
}

// The pointer leads into the round itself; null when no case has this method.
const BenchCase* FindCase(const std::string& method) {
  for (const BenchCase& bench_case : BenchRound()) {
    if (bench_case.method == method) return &bench_case;
  }
  return nullptr;
}

// Events from the device thread may not be queued yet when a round ends, so one pass over the
// queue could miss them; hence the timed pumping first. SettleEvents comes last, to forget what
// arrived.
void Settle(AppEngine& engine, bool device_thread) {
  if (device_thread) AppEngine::PumpMessagesFor(kDeviceSettleMs);
  SettleEvents(engine);
}

// One call delivered at once, then its reply awaited: the platform thread's share and the round
// trip. The platform thread's messages are taken and dispatched here as a runner's loop does,
// each dispatch timed apart from the taking.
CallTimes TimeCall(AppEngine& engine, const std::vector<uint8_t>& bytes) {
  CallTimes times;
  const double start = NowMicroseconds();
  const int64_t id =
      ::EngineDriverSendMessageNow(engine.ref(), kPluginChannel, bytes.data(), bytes.size());
  double end = NowMicroseconds();
  // When the reply is already in at this point, the loop below is not entered: delivery and
  // retrieval stay 0 and the round trip equals the handler time.
  times.handler_us = end - start;
  while (!engine.HasReply(id) && end - start < kReplyWaitUs) {
    // Waits, taking nothing, until a message comes to the platform thread (the mailbox's
    // wake-up).
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 100, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Empties the queue before the reply is looked for again, so messages behind the one that
    // brought the reply are dispatched and timed too.
    for (;;) {
      MSG message;
      const double take_start = NowMicroseconds();
      const bool taken = ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE;
      const double dispatch_start = NowMicroseconds();
      // Added before the test below, so the last look, which finds the queue empty, counts as
      // retrieval as well.
      times.retrieval_us += dispatch_start - take_start;
      if (!taken) break;
      if (message.message == WM_QUIT) {
        // Not the benchmark's to take: left for whoever ends the loop.
        ::PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
      // Adds up the dispatch of whatever message comes during the wait, so other windows on this
      // thread would add to it too.
      times.delivery_us += NowMicroseconds() - dispatch_start;
    }
    end = NowMicroseconds();
  }
  times.round_trip_us = end - start;
  // Asked again because the loop also ends when the time is up. In that case the id is given up
  // and the reply keeps its default value.
  if (engine.HasReply(id)) {
    times.reply = engine.ReplyTo(id);
  } else {
    engine.ReleaseReply(id);
  }
  return times;
}

// Whether `reply` is a status map with the code 0.
bool IsSuccessCode(const MethodReply& reply) {
  // The comparison is by type as well as value: the 0 here is a 32-bit integer, so a code held as
  // a 64-bit integer or a double would not match.
  const auto* map = std::get_if<EncodableMap>(&reply.value);
  if (reply.kind != MethodReply::Kind::kSuccess || map == nullptr) return false;
  const auto code = map->find(EncodableValue("code"));
  return code != map->end() && code->second == EncodableValue(0);
}

// Closes the device, moves the control, and opens it again; false with *error when a step failed.
bool SwitchMode(AppEngine& engine, bool device_thread, std::string* error) {
  // The device is closed before the control moves and opened again on the new thread. A failed
  // step returns at once and leaves the device as that step left it, so the caller has to decide
  // what comes next.
  engine.Call("closeCashChanger");
  const MethodReply switched = engine.Call(
      "useDeviceThread",
      EncodableValue(EncodableMap{{EncodableValue("enabled"), EncodableValue(device_thread)}}));
  if (switched.kind != MethodReply::Kind::kSuccess) {
    *error = "useDeviceThread answered " + engine_driver::Describe(switched);
    return false;
  }
  const MethodReply opened = engine.Call("openCashChanger");
  // A reply of the success kind is not enough here: the open reports its outcome in the map, and a
  // code other than 0 counts as a failure.
  if (!IsSuccessCode(opened)) {
    *error = "openCashChanger answered " + engine_driver::Describe(opened);
    return false;
  }
  // Lets the events of the reopening pass now, so that they do not fall into the first timed call.
  Settle(engine, device_thread);
  return true;
}

nlohmann::json TimeRounds(AppEngine& engine, int rounds, bool device_thread,
                          std::vector<MethodTimes>* methods) {
  // The second mode gets the same vector, so without this its figures would be mixed with those of
  // the first.
  for (MethodTimes& times : *methods) {
    times.reply.clear();
    times.hold_us.clear();
    times.handler_us.clear();
    times.delivery_us.clear();
    times.retrieval_us.clear();
    times.round_trip_us.clear();
  }
  for (int round = 0; round < rounds; ++round) {
    for (MethodTimes& times : *methods) {
      const CallTimes call = TimeCall(engine, times.bytes);
      if (round == 0) times.reply = engine_driver::Describe(call.reply);
      // Summed call by call, before any median is taken, as medians of the parts need not add up
      // to the median of the whole. A handler time of 30 and a delivery of 12 give a hold of 42.
      times.hold_us.push_back(call.handler_us + call.delivery_us);
      times.handler_us.push_back(call.handler_us);
      times.delivery_us.push_back(call.delivery_us);
      times.retrieval_us.push_back(call.retrieval_us);
      times.round_trip_us.push_back(call.round_trip_us);
      RunSurfaceLines(*times.bench_case);
    }
    Settle(engine, device_thread);
  }
  nlohmann::json per_method = nlohmann::json::array();
  // The highest of the methods' medians: 40, 95 and 60 give 95. The goal is thus met when the
  // slowest method meets it, and single outliers show in the p99 instead.
  double worst_hold = 0;
  for (const MethodTimes& times : *methods) {
    const Figures hold = Summarize(times.hold_us);
    const Figures round_trip = Summarize(times.round_trip_us);
    worst_hold = std::max(worst_hold, hold.median_us);
    per_method.push_back({{"method", times.bench_case->method},
                          {"reply", times.reply},
                          {"holdMedianMicroseconds", hold.median_us},
                          {"holdP99Microseconds", hold.p99_us},
                          {"handlerMedianMicroseconds", Summarize(times.handler_us).median_us},
                          {"deliveryMedianMicroseconds", Summarize(times.delivery_us).median_us},
                          {"retrievalMedianMicroseconds",
                           Summarize(times.retrieval_us).median_us},
                          {"roundTripMedianMicroseconds", round_trip.median_us},
                          {"roundTripP99Microseconds", round_trip.p99_us}});
  }
  return {{"methods", per_method},
          {"holdWorstMedianMicroseconds", worst_hold},
          {"holdMet", worst_hold < kHoldGoalUs}};
}

// The timer's longest gap while `slow` runs, posted as an app's call, with its member delayed.
nlohmann::json TimeSlowCall(AppEngine& engine, bool device_thread, const SlowCall& slow) {
  const BenchCase* bench_case = FindCase(slow.method);
  if (bench_case == nullptr) return {{"method", slow.method}, {"error", "not in the round"}};
  // Set before the recorder starts, and in force until the delays are set to zero below.
  Sim(std::string("delay ") + slow.member + " " + std::to_string(slow.delay_ms));
  TickRecorder ticks(kTickPeriodMs);
  AppEngine::PumpMessagesFor(kAroundCallMs);
  const double start = NowMicroseconds();
  // Posted rather than delivered at once, so the handler runs from the pumping below, between
  // timer messages, as it would in an app.
  const int64_t id = engine.PostCall(bench_case->method, bench_case->arguments);
  double replied = start;
  while (!engine.HasReply(id) && replied - start < kReplyWaitUs) {
    AppEngine::PumpMessages();
    replied = NowMicroseconds();
    // Leaves before the wait, which could otherwise sleep up to 50 ms with the reply already in.
    if (engine.HasReply(id)) break;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  const MethodReply reply = engine.HasReply(id) ? engine.ReplyTo(id) : MethodReply::NoReply();
  // A gap needs a tick at both ends. If the call blocked this thread, the gap closes with the
  // first tick after it, so stopping at the reply would miss the very gap being measured.
  AppEngine::PumpMessagesFor(kAroundCallMs);
  // Read before the surface lines below, so the time they take is not part of the figure. A call
  // that blocks this thread for 2000 ms shows as a gap of at least about that length.
  const double longest_ms = ticks.LongestGapMicroseconds() / 1000.0;
  const size_t count = ticks.count();
  // From here the simulator is put back in order for the calls that follow, which expect no delay.
  Sim("delays zero");
  Sim("take");
  Sim("stock 1:50");
  Settle(engine, device_thread);
  // Fewer than two ticks leave no gap to judge, so neither goal counts as met then, whatever the
  // longest gap says.
  return {{"method", slow.method},
          {"member", slow.member},
          {"delayMilliseconds", slow.delay_ms},
          {"timerRunning", ticks.running()},
          {"ticks", count},
          {"callMilliseconds", (replied - start) / 1000.0},
          {"reply", engine_driver::Describe(reply)},
          {"longestGapMilliseconds", longest_ms},
          {"met", count > 1 && longest_ms < kLongestGapGoalMs},
          {"aimMet", count > 1 && longest_ms <= kLongestGapAimMs}};
}

// The baseline for the slow calls: the gaps this thread's timer has with no call running. At a 10
// ms period, 1000 ms give about 100 ticks at best.
nlohmann::json TimeIdle() {
  TickRecorder ticks(kTickPeriodMs);
  AppEngine::PumpMessagesFor(kIdleMs);
  return {{"milliseconds", kIdleMs},
          {"ticks", ticks.count()},
          {"longestGapMilliseconds", ticks.LongestGapMicroseconds() / 1000.0}};
}

// Pairs the two modes by position, which holds because both lists come from the same methods in
// the same order. Round trips of 80 and 130 microseconds give 50 added; a negative result means
// the device thread was quicker.
nlohmann::json HandOver(const nlohmann::json& platform, const nlohmann::json& device) {
  nlohmann::json per_method = nlohmann::json::array();
  std::vector<double> added;
  bool met = true;
  const auto& on_platform = platform["methods"];
  const auto& on_device = device["methods"];
  for (size_t i = 0; i < on_platform.size() && i < on_device.size(); ++i) {
    const double platform_us = on_platform[i]["roundTripMedianMicroseconds"].get<double>();
    const double device_us = on_device[i]["roundTripMedianMicroseconds"].get<double>();
    const double difference = device_us - platform_us;
    added.push_back(difference);
    // One method above the goal is enough to make the whole hand-over miss it, even when the
    // median is below.
    met = met && difference <= kHandOverGoalUs;
    per_method.push_back({{"method", on_platform[i]["method"]},
                          {"platformMicroseconds", platform_us},
                          {"deviceMicroseconds", device_us},
                          {"addedMicroseconds", difference},
                          {"sameReply", on_platform[i]["reply"] == on_device[i]["reply"]}});
  }
  const Figures figures = Summarize(added);
  return {{"methods", per_method},
          {"medianAddedMicroseconds", figures.median_us},
          {"maxAddedMicroseconds", added.empty() ? 0 : *std::max_element(added.begin(), added.end())},
          {"met", met && !added.empty()}};
}

}  // namespace

nlohmann::json MeasureModes(AppEngine& engine, int rounds) {
  std::vector<MethodTimes> methods;
  for (const BenchCase& bench_case : BenchRound()) {
    MethodTimes times;
    times.bench_case = &bench_case;
    times.bytes = Encode(bench_case.method, bench_case.arguments);
    methods.push_back(std::move(times));
  }
  nlohmann::json modes = nlohmann::json::array();
  nlohmann::json report = {{"rounds", rounds},
                           {"tickPeriodMilliseconds", kTickPeriodMs},
                           {"goals",
                            {{"longestGapMilliseconds", kLongestGapGoalMs},
                             {"longestGapAimMilliseconds", kLongestGapAimMs},
                             {"holdMicroseconds", kHoldGoalUs},
                             {"handOverMicroseconds", kHandOverGoalUs}}}};
  // Taken before the first mode, while the delays of the slow calls are not yet set.
  report["idle"] = TimeIdle();
  for (const Mode& mode : kModes) {
    std::string error;
    // The switch is tried for the device thread only. If it fails, the error stands in place of
    // that mode's figures, and a switch back is tried before the loop ends.
    if (mode.device_thread && !SwitchMode(engine, true, &error)) {
      modes.push_back({{"mode", mode.name}, {"error", error}});
      SwitchMode(engine, false, &error);
      break;
    }
    nlohmann::json figures = TimeRounds(engine, rounds, mode.device_thread, &methods);
    figures["mode"] = mode.name;
    nlohmann::json slow = nlohmann::json::array();
    for (const SlowCall& call : kSlowCalls) slow.push_back(TimeSlowCall(engine, mode.device_thread, call));
    figures["slowCalls"] = slow;
    modes.push_back(figures);
    // A failed return keeps the figures already taken and is reported beside them.
    if (mode.device_thread && !SwitchMode(engine, false, &error)) {
      report["switchBackError"] = error;
    }
  }
  report["modes"] = modes;
  // The size alone does not tell: a failed device mode also leaves a second entry, one with an
  // error and no methods to compare.
  if (modes.size() == 2 && !modes[1].contains("error")) {
    report["handOver"] = HandOver(modes[0], modes[1]);
  }
  return report;
}

}  // namespace torvane_bench
