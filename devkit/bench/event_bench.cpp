// Timing bursts of events through the plugin, and their floor.
#include "event_bench.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "clock.h"
#include "sim_surface.h"

namespace torvane_bench {
namespace {

using engine_driver::AppEngine;
using flutter::EncodableMap;
using flutter::EncodableValue;

size_t SentCount(AppEngine& engine) { return ::EngineDriverSentMessageCount(engine.ref()); }

// Pumps until the app's side holds `count` calls, or nothing more comes for a second. Returns the
// time of the last call's arrival (microseconds on the benchmark's clock).
double PumpUntilSent(AppEngine& engine, size_t count) {
  double last_arrival = NowMicroseconds();
  size_t seen = SentCount(engine);
  while (seen < count) {
    AppEngine::PumpMessages();
    const size_t now = SentCount(engine);
    if (now != seen) {
      seen = now;
      last_arrival = NowMicroseconds();
    } else if (NowMicroseconds() - last_arrival > 1e6) {
      break;
    } else {
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
  }
  return last_arrival;
}

// The device's own time for `count` events: a burst with no listener, until the device says it
// has fired them all.
double DeviceMicroseconds(AppEngine& engine, bool posted, int count) {
  engine.Call("removeEventsListener");
  const double start = NowMicroseconds();
  Sim("burst " + std::to_string(count) + " 1");
  if (!posted) AppEngine::PumpMessages();
  while (Sim("burst").value("running", false)) {
    if (posted) {
      ::Sleep(1);
    } else {
      AppEngine::PumpMessages();
    }
  }
  const double took = NowMicroseconds() - start;
  engine.Call("setEventsListener");
  AppEngine::PumpMessages();
  engine.ClearSentCalls();
  return took;
}

}  // namespace

nlohmann::json MeasureEvents(AppEngine& engine, const TraceFile& traces, bool posted,
                             int count, int burst) {
  const char* path = posted ? "posted" : "sameThread";
  AppEngine::PumpMessages();
  engine.ClearSentCalls();

  // One event: its trace lines and the call the app gets.
  const uint64_t before = traces.Size();
  Sim("burst 1 1");
  PumpUntilSent(engine, 1);
  const std::vector<std::string> lines = traces.LinesSince(before);
  const std::vector<engine_driver::SentMethodCall> sent = engine.SentCalls();
  engine.ClearSentCalls();
  if (sent.empty()) return {{"path", path}, {"error", "no event reached the app"}};
  const engine_driver::SentMethodCall event = sent.front();

  // The plugin's path, in bursts of `burst` events, each timed until the app has all of it.
  double plugin_us = 0;
  size_t delivered = 0;
  for (int fired = 0; fired < count; fired += burst) {
    const int size = std::min(burst, count - fired);
    const double start = NowMicroseconds();
    Sim("burst " + std::to_string(size) + " 1");
    const double last = PumpUntilSent(engine, static_cast<size_t>(size));
    plugin_us += last - start;
    delivered += SentCount(engine);
    engine.ClearSentCalls();
  }

  // All of them in one burst: on the posted path the device outruns the platform thread and the
  // plugin's bounded queue drops what does not fit (the app is told nothing of those).
  const double all_start = NowMicroseconds();
  Sim("burst " + std::to_string(count) + " 1");
  const double all_last = PumpUntilSent(engine, static_cast<size_t>(count));
  const size_t all_delivered = SentCount(engine);
  engine.ClearSentCalls();
  AppEngine::PumpMessagesFor(100);
  engine.ClearSentCalls();

  // The floor's parts.
  const double device_us = DeviceMicroseconds(engine, posted, count);
  double traces_us = 0;
  for (int i = 0; i < count; ++i) traces_us += TraceFile::WriteLines(lines);
  const double send_start = NowMicroseconds();
  engine.Call("emit",
              EncodableValue(EncodableMap{
                  {EncodableValue("count"), EncodableValue(count)},
                  {EncodableValue("method"), EncodableValue(event.method)},
                  {EncodableValue("argument"), event.arguments},
              }),
              "null_handler");
  const double send_us = NowMicroseconds() - send_start;
  engine.ClearSentCalls();

  const double per_event = delivered > 0 ? plugin_us / static_cast<double>(delivered) : 0;
  const double floor_per_event = (device_us + traces_us + send_us) / count;
  return {{"path", path},
          {"events", count},
          {"delivered", delivered},
          {"burst", burst},
          {"eventMethod", event.method},
          {"eventsPerSecond", plugin_us > 0 ? static_cast<double>(delivered) * 1e6 / plugin_us : 0},
          {"microsecondsPerEvent", per_event},
          {"floor",
           {{"deviceMicrosecondsPerEvent", device_us / count},
            {"traceLines", lines.size()},
            {"traceLinesMicrosecondsPerEvent", traces_us / count},
            {"codecAndSendMicrosecondsPerEvent", send_us / count},
            {"microsecondsPerEvent", floor_per_event},
            {"eventsPerSecond", floor_per_event > 0 ? 1e6 / floor_per_event : 0}}},
          {"ratio", floor_per_event > 0 ? per_event / floor_per_event : 0},
          {"oneBurst",
           {{"events", count},
            {"delivered", all_delivered},
            {"eventsPerSecond", all_last > all_start ? static_cast<double>(all_delivered) * 1e6 /
                                                           (all_last - all_start)
                                                     : 0}}}};
}

}  // namespace torvane_bench
