// Timing bursts of events through the plugin, and their floor.
#include "event_bench.h"

#include <devkit_runner/event_burst.h>
#include <devkit_runner/sent_events.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>

#include "clock.h"
#include "trace_cost.h"

namespace torvane_bench {
namespace {

using devkit_runner::ReadBurst;
using devkit_runner::StartBurst;
using devkit_runner::TakeSentEvents;
using engine_driver::AppEngine;
using flutter::EncodableMap;
using flutter::EncodableValue;

size_t SentCount(AppEngine& engine) { return ::EngineDriverSentMessageCount(engine.ref()); }

// Pumps until the app's side holds `count` calls, or nothing more comes for a second. Returns the
// time of the last call's arrival (microseconds on the benchmark's clock); adds the messages it
// dispatched to *dispatched.
double PumpUntilSent(AppEngine& engine, size_t count, size_t* dispatched = nullptr) {
  double last_arrival = NowMicroseconds();
  size_t seen = SentCount(engine);
  while (seen < count) {
    const size_t pumped = AppEngine::PumpMessages();
    if (dispatched != nullptr) *dispatched += pumped;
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
  StartBurst(count, 1);
  if (!posted) AppEngine::PumpMessages();
  while (ReadBurst().running) {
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

// What one wake-up of the platform thread costs: a message posted to a message-only window of the
// benchmark's own and dispatched by the pump. Posted by the platform thread itself (as the plugin's
// queue wakes itself again for what is left after a batch), or by another thread that waits for
// each one to be handled (which adds two thread switches).
struct WakeUpCosts {
  double own_thread_us = 0;
  double other_thread_us = 0;
  double empty_pump_us = 0;  // a pump that finds nothing (part of each of the above)
};

WakeUpCosts MeasureWakeUps() {
  constexpr int kWakeUps = 2000;
  WakeUpCosts costs;
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = ::DefWindowProcW;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TorvaneBenchWakeUp";
  ::RegisterClassExW(&window_class);
  HWND window = ::CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) return costs;
  double total = 0;
  AppEngine::PumpMessages();
  for (int i = 0; i < kWakeUps; ++i) {
    const double start = NowMicroseconds();
    AppEngine::PumpMessages();
    total += NowMicroseconds() - start;
  }
  costs.empty_pump_us = total / kWakeUps;
  total = 0;
  for (int i = 0; i < kWakeUps; ++i) {
    const double start = NowMicroseconds();
    ::PostMessageW(window, WM_APP + 1, 0, 0);
    AppEngine::PumpMessages();
    total += NowMicroseconds() - start;
  }
  costs.own_thread_us = total / kWakeUps;

  HANDLE posted = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE handled = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  std::thread poster([&] {
    for (int i = 0; i < kWakeUps; ++i) {
      ::WaitForSingleObject(handled, INFINITE);
      ::PostMessageW(window, WM_APP + 1, 0, 0);
      ::SetEvent(posted);
    }
  });
  total = 0;
  for (int i = 0; i < kWakeUps; ++i) {
    const double start = NowMicroseconds();
    ::SetEvent(handled);
    ::WaitForSingleObject(posted, INFINITE);
    while (AppEngine::PumpMessages() == 0) {
    }
    total += NowMicroseconds() - start;
  }
  poster.join();
  costs.other_thread_us = total / kWakeUps;
  ::CloseHandle(posted);
  ::CloseHandle(handled);
  ::DestroyWindow(window);
  ::UnregisterClassW(window_class.lpszClassName, window_class.hInstance);
  return costs;
}

}  // namespace

nlohmann::json MeasureEvents(AppEngine& engine, const devkit_runner::TraceFile& traces,
                             bool posted, int count, int burst) {
  const char* path = posted ? "posted" : "sameThread";
  AppEngine::PumpMessages();
  engine.ClearSentCalls();

  // One event: its trace lines and the call the app gets.
  const uint64_t before = traces.Size();
  StartBurst(1, 1);
  PumpUntilSent(engine, 1);
  const std::vector<std::string> lines = traces.LinesSince(before);
  const std::vector<engine_driver::SentMethodCall> sent = engine.SentCalls();
  engine.ClearSentCalls();
  if (sent.empty()) return {{"path", path}, {"error", "no event reached the app"}};
  const engine_driver::SentMethodCall event = sent.front();

  // The plugin's path, in bursts of `burst` events, each timed until the app has all of it; what
  // reached the app is counted once the timing is done.
  double plugin_us = 0;
  size_t delivered = 0;
  size_t wake_ups = 0;
  for (int fired = 0; fired < count; fired += burst) {
    const int size = std::min(burst, count - fired);
    const double start = NowMicroseconds();
    StartBurst(size, 1);
    const double last = PumpUntilSent(engine, static_cast<size_t>(size), &wake_ups);
    plugin_us += last - start;
    delivered += TakeSentEvents(engine).size();
  }

  // Posted path only: each burst fired in full into the plugin's queue before the platform thread
  // pumps, then timed until the app has it all: the platform thread's share alone, with no device
  // thread running beside it.
  double drain_us = 0;
  size_t drained = 0;
  if (posted) {
    for (int fired = 0; fired < count; fired += burst) {
      const int size = std::min(burst, count - fired);
      StartBurst(size, 1);
      while (ReadBurst().running) ::Sleep(1);
      const double start = NowMicroseconds();
      const double last = PumpUntilSent(engine, static_cast<size_t>(size));
      drain_us += last - start;
      drained += TakeSentEvents(engine).size();
    }
  }

  // All of them in one burst: on the posted path the device outruns the platform thread and the
  // plugin's bounded queue drops what does not fit (the app is told nothing of those).
  const double all_start = NowMicroseconds();
  StartBurst(count, 1);
  const double all_last = PumpUntilSent(engine, static_cast<size_t>(count));
  const size_t all_delivered = TakeSentEvents(engine).size();
  AppEngine::PumpMessagesFor(100);
  engine.ClearSentCalls();

  // The floor's parts.
  const double device_us = DeviceMicroseconds(engine, posted, count);
  double traces_us = 0;
  for (int i = 0; i < count; ++i) traces_us += WriteTraceLines(lines);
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

  const WakeUpCosts wake_up = posted ? MeasureWakeUps() : WakeUpCosts{};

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
          // The platform thread's messages while the bursts were delivered (the posted path's
          // wake-ups), and what one wake-up costs measured on its own: the posted path's share
          // beyond the floor.
          {"messagesDispatched", wake_ups},
          {"drainedAfterBurst",
           {{"delivered", drained},
            {"microsecondsPerEvent",
             drained > 0 ? drain_us / static_cast<double>(drained) : 0}}},
          {"wakeUpMicroseconds", wake_up.own_thread_us},
          {"wakeUpFromOtherThreadMicroseconds", wake_up.other_thread_us},
          {"emptyPumpMicroseconds", wake_up.empty_pump_us},
          {"wakeUpMicrosecondsPerEvent",
           delivered > 0 ? wake_up.own_thread_us * static_cast<double>(wake_ups) /
                               static_cast<double>(delivered)
                         : 0},
          {"oneBurst",
           {{"events", count},
            {"delivered", all_delivered},
            {"eventsPerSecond", all_last > all_start ? static_cast<double>(all_delivered) * 1e6 /
                                                           (all_last - all_start)
                                                     : 0}}}};
}

}  // namespace torvane_bench
