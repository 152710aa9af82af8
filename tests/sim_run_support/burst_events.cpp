/*
 * Checks batches of events against state kept across calls, so the order is also checked from the
 * end of one batch to the start of the next.
 */
#include "burst_events.h"

#include <windows.h>

namespace sim_run {

void BurstEvents::Check(const std::vector<SentEvent>& events, bool listening,
                        const std::string& when) {
  for (const SentEvent& event : events) {
    ++received_;
    if (!listening) {
      ++after_removal_;
      figures_.Fail(when + ": " + event.method + " " + std::to_string(event.value) +
                    " sent after the listener was removed");
    }
    if (!figures_.Check(event.well_formed && event.method == "StatusUpdateEvent",
                        when + ": a sent message that is not a StatusUpdateEvent: " +
                            event.method)) {
      // Skipped before last_ is touched, so a malformed message does not disturb the order check.
      continue;
    }
    figures_.Check(event.thread == ::GetCurrentThreadId(),
                   when + ": StatusUpdateEvent sent on another thread than the platform thread");
    // Gaps pass: 1, 2, 5 is accepted, while 1, 2, 2 fails.
    if (any_ && event.value <= last_) {
      figures_.Fail(when + ": StatusUpdateEvent " + std::to_string(event.value) + " after " +
                    std::to_string(last_) + ": out of order or repeated");
    }
    any_ = true;
    last_ = event.value;
  }
}

}  // namespace sim_run
