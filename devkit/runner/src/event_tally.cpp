// Counting the events of a burst and checking their order.
#include "devkit_runner/event_tally.h"

#include <windows.h>

namespace devkit_runner {

// Adds each batch of events to a running total and reports through fail_ the events that break a
// rule: no listener, wrong form, wrong thread, or a value that does not rise. any_ and last_ carry
// the order check from one batch to the next.
void EventTally::Check(const std::vector<SentEvent>& events, bool listening,
                       const std::string& when) {
  received_ += events.size();
  // The batch is counted even when there is no fail_ to report to.
  if (!fail_) return;
  for (const SentEvent& event : events) {
    if (!listening) {
      fail_(when + ": " + event.method + " " + std::to_string(event.value) +
            " sent after the listener was removed");
    }
    if (!event.well_formed || event.method != "StatusUpdateEvent") {
      fail_(when + ": a sent message that is not a StatusUpdateEvent: " + event.method);
      continue;
    }
    // The caller's own thread is the reference, so Check has to run on the platform thread.
    if (event.thread != ::GetCurrentThreadId()) {
      fail_(when + ": StatusUpdateEvent sent on another thread than the platform thread");
    }
    if (any_ && event.value <= last_) {
      fail_(when + ": StatusUpdateEvent " + std::to_string(event.value) + " after " +
            std::to_string(last_) + ": out of order or repeated");
    }
    any_ = true;
    // Moves on after a failure too: of 5, 3, 4 only the 3 is reported.
    last_ = event.value;
  }
}

}  // namespace devkit_runner
