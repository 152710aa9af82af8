// What of an event run reached the app: the messages the plugin sent through an engine, read as
// the events they carry (a method call with one int32 argument on the channel "torvane").
#ifndef DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_SENT_EVENTS_H_
#define DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_SENT_EVENTS_H_

#include <windows.h>

#include <app_engine.h>

#include <cstdint>
#include <string>
#include <vector>

namespace devkit_runner {

// One message the plugin sent to the app, read as an event.
struct SentEvent {
  std::string method;
  int32_t value = 0;
  // A method call with one int32 argument, on the channel "torvane".
  bool well_formed = false;
  DWORD thread = 0;
};

// The plugin's sent messages since the last take, read as events; the engine forgets them.
std::vector<SentEvent> TakeSentEvents(engine_driver::AppEngine& engine);

}  // namespace devkit_runner

#endif  // DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_SENT_EVENTS_H_
