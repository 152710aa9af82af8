// Counting the events of a burst and checking their order.
#include "devkit_runner/event_tally.h"

#include <windows.h>

namespace devkit_runner {

void EventTally::Fault(const std::string& what) {
  ++faults_;
  if (fail_) fail_(what);
}

void EventTally::Check(const std::vector<SentEvent>& events, bool listening,
                       const std::string& when) {
  for (const SentEvent& event : events) {
    ++received_;
    if (!listening) {
      ++after_removal_;
      if (fail_) {
        fail_(when + ": " + event.method + " " + std::to_string(event.value) +
              " sent after the listener was removed");
      }
    }
    if (!event.well_formed || event.method != "StatusUpdateEvent") {
      Fault(when + ": a sent message that is not a StatusUpdateEvent: " + event.method);
      continue;
    }
    if (event.thread != ::GetCurrentThreadId()) {
      Fault(when + ": StatusUpdateEvent sent on another thread than the platform thread");
    }
    if (any_ && event.value <= last_) {
      Fault(when + ": StatusUpdateEvent " + std::to_string(event.value) + " after " +
            std::to_string(last_) + ": out of order or repeated");
    }
    any_ = true;
    last_ = event.value;
  }
}

}  // namespace devkit_runner
