// What the event tests share: the events an engine received in readable form, the trace lines of
// a delivered event, bounded waits that pump the platform thread, and a watchdog that ends a test
// program that hangs.
#ifndef TORVANE_TESTS_PLUGIN_EVENTS_EVENT_TEST_SUPPORT_H_
#define TORVANE_TESTS_PLUGIN_EVENTS_EVENT_TEST_SUPPORT_H_

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app_engine.h"
#include "plugin_session.h"

namespace torvane_test {

// An address as the standard stream prints a pointer value.
inline std::string PrintedAddress(const void* address) {
  std::ostringstream printed;
  printed << address;
  return printed.str();
}

// A sent call as `"channel".method(arguments)`, the arguments as Describe shows them (an int64
// carries an L suffix, so it never reads as an int32).
inline std::string EventText(const engine_driver::SentMethodCall& call) {
  if (!call.decoded) return "undecodable message on \"" + call.channel + "\"";
  return "\"" + call.channel + "\"." + call.method + "(" + engine_driver::Describe(call.arguments) +
         ")";
}

inline std::vector<std::string> EventTexts(const engine_driver::AppEngine& engine) {
  std::vector<std::string> texts;
  for (const engine_driver::SentMethodCall& call : engine.SentCalls()) {
    texts.push_back(EventText(call));
  }
  return texts;
}

// The text EventText gives for an event the plugin should send.
inline std::string Event(const std::string& method, int32_t value) {
  return "\"torvane\"." + method + "(" + engine_driver::Describe(flutter::EncodableValue(value)) +
         ")";
}

// The trace lines of a data event and of a status update, as delivered.
inline std::vector<std::string> DataEventLines(long status) {
  return {"------ TorvanePlugin::DataEvent ------", "------ Status: " + std::to_string(status)};
}

inline std::vector<std::string> StatusUpdateEventLines(long data) {
  return {"------ TorvanePlugin::StatusUpdateEvent ------", "------ Data: " + std::to_string(data)};
}

// How many messages the plugins sent through `engine`, without decoding them.
inline size_t SentCount(const engine_driver::AppEngine& engine) {
  return EngineDriverSentMessageCount(engine.ref());
}

// Dispatches at most `limit` of the calling thread's waiting messages; returns how many. Unlike
// AppEngine::PumpMessages it returns while another thread keeps posting.
inline size_t PumpSome(size_t limit = 64) {
  size_t dispatched = 0;
  MSG message;
  while (dispatched < limit && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
    ++dispatched;
  }
  return dispatched;
}

// Pumps the calling thread's messages, one at a time, until `done` holds or `timeout_ms` passed;
// says whether `done` held.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 10000) {
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  for (;;) {
    PumpSome(1);
    if (done()) return true;
    if (::GetTickCount64() >= deadline) return false;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

// Ends the program when it is still armed `seconds` after it was made: a test that would wait
// forever fails instead. The message may land in a capture; the exit status tells in any case.
class Watchdog {
 public:
  Watchdog(const char* what, int seconds) : what_(what) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!disarmed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        std::fprintf(stderr, "Watchdog: %s did not end in time\n", what_);
        std::fflush(stderr);
        std::_Exit(3);
      }
    });
  }

  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    disarmed_.notify_all();
    thread_.join();
  }

  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  const char* what_;
  std::mutex mutex_;
  std::condition_variable disarmed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_EVENTS_EVENT_TEST_SUPPORT_H_
