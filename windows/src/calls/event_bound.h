// EventBound: the bound on events that wait for their delivery, one rule for the event queue of
// the control's thread and for the device thread's mailbox.
//
// At most kCapacity events wait. Once that many do, every newer event is dropped (what waits
// stays) until deliveries have brought the waiting events down to kResumeLevel; that run of drops
// is one burst, reported once, with its count and whether a DataEvent was among it. The owner
// calls it with its own lock held; it keeps no lock of its own.
#ifndef TORVANE_WINDOWS_SRC_CALLS_EVENT_BOUND_H_
#define TORVANE_WINDOWS_SRC_CALLS_EVENT_BOUND_H_

#include <cstddef>
#include <utility>

namespace torvane {

class EventBound {
 public:
  static constexpr size_t kCapacity = 4096;
  static constexpr size_t kResumeLevel = kCapacity / 2;

  struct Burst {
    size_t dropped = 0;
    bool data_event_dropped = false;
  };

  // Whether an event may join the `waiting` ones; when it may not, it is counted in the burst.
  bool Admit(size_t waiting, bool data_event) {
    if (!dropping_ && waiting < kCapacity) return true;
    dropping_ = true;
    ++burst_.dropped;
    if (data_event) burst_.data_event_dropped = true;
    return false;
  }

  // After a delivery left `waiting` events: the burst that this ended (dropped 0 when none did).
  Burst TakeEnded(size_t waiting) {
    if (!dropping_ || waiting > kResumeLevel) return Burst{};
    dropping_ = false;
    return std::exchange(burst_, Burst{});
  }

  // A burst in progress is forgotten, as when the waiting events are dropped too.
  void Reset() {
    dropping_ = false;
    burst_ = Burst{};
  }

 private:
  bool dropping_ = false;
  Burst burst_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_EVENT_BOUND_H_
