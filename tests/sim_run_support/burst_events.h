// BurstEvents: what the load tests check of the events a simulator's burst brings to the app: each
// one a well-formed StatusUpdateEvent sent on the platform thread, its data counting up from the
// last one received (an event is never repeated or overtaken; a dropped one leaves a gap), and
// none while the app has its listener removed.
#ifndef TORVANE_TESTS_SIM_RUN_SUPPORT_BURST_EVENTS_H_
#define TORVANE_TESTS_SIM_RUN_SUPPORT_BURST_EVENTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "device_session.h"
#include "figures.h"

namespace sim_run {

class BurstEvents {
 public:
  explicit BurstEvents(Figures& figures) : figures_(figures) {}

  // Checks events just taken from an engine. `listening` false: the app removed its listener
  // before they were sent, so each is a failure. `when` names the moment in a failure.
  void Check(const std::vector<SentEvent>& events, bool listening, const std::string& when);

  uint64_t received() const { return received_; }
  uint64_t after_removal() const { return after_removal_; }

 private:
  Figures& figures_;
  bool any_ = false;
  int32_t last_ = 0;
  uint64_t received_ = 0;
  uint64_t after_removal_ = 0;
};

}  // namespace sim_run

#endif  // TORVANE_TESTS_SIM_RUN_SUPPORT_BURST_EVENTS_H_
