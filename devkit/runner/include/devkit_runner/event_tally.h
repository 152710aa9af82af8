// EventTally: what an event run counts and checks of the events a burst (event_burst.h) brings to
// the app: each one a well-formed StatusUpdateEvent sent on the platform thread (the thread that
// checks), its data counting up from the last one received (an event is never repeated or
// overtaken; a dropped one leaves a gap), and none while the app has its listener removed. Each
// fault is described to the failure sink; a tally without one only counts.
#ifndef DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_EVENT_TALLY_H_
#define DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_EVENT_TALLY_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "devkit_runner/sent_events.h"

namespace devkit_runner {

class EventTally {
 public:
  // Takes the description of one fault.
  using FailureSink = std::function<void(const std::string& what)>;

  explicit EventTally(FailureSink fail = nullptr) : fail_(std::move(fail)) {}

  // Counts and checks events just taken from an engine. `listening` false: the app removed its
  // listener before they were sent, so each is a fault. `when` names the moment in a fault.
  void Check(const std::vector<SentEvent>& events, bool listening, const std::string& when);

  uint64_t received() const { return received_; }

 private:
  FailureSink fail_;
  bool any_ = false;
  int32_t last_ = 0;
  uint64_t received_ = 0;
};

}  // namespace devkit_runner

#endif  // DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_EVENT_TALLY_H_
