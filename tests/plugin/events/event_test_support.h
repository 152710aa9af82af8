// What the event tests share: the events an engine received in readable form, the trace lines of
// a delivered event, and bounded waits that pump the platform thread; with them, from
// tests/support, PumpSome and the watchdog that ends a test program that hangs.
#ifndef TORVANE_TESTS_PLUGIN_EVENTS_EVENT_TEST_SUPPORT_H_
#define TORVANE_TESTS_PLUGIN_EVENTS_EVENT_TEST_SUPPORT_H_

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app_engine.h"
#include "pump_some.h"
#include "watchdog.h"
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

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_EVENTS_EVENT_TEST_SUPPORT_H_
