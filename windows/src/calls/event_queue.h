// EventQueue: carries device events that the control fires on another thread over to the thread
// that owns the control (the platform thread, or the plugin's device thread), the only thread on
// which the plugin may call the control.
//
// The firing thread copies the event's values into a locked first-in-first-out queue; when the
// queue turns non-empty it wakes the owning thread once (never once per event: a thread's message
// queue holds a limited number of messages), through its owner's message-only window, and the
// owner drains the queue on that thread a batch at a time, so that a thread that keeps firing
// cannot hold the owning thread in it. An event is delivered only if no Invalidate() happened
// between its firing and its delivery.
//
// The queue is bounded (EventBound), so that a control that fires faster than the owning thread
// delivers, or while it is busy, cannot grow it without end; each burst of drops is reported once,
// on the owning thread, after the delivery that ended it.
#ifndef TORVANE_WINDOWS_SRC_CALLS_EVENT_QUEUE_H_
#define TORVANE_WINDOWS_SRC_CALLS_EVENT_QUEUE_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "calls/event_bound.h"
#include "device/device_event.h"

namespace torvane {

class EventQueue {
 public:
  // The most events queued at once.
  static constexpr size_t kCapacity = EventBound::kCapacity;

  using Delivery = std::function<void(const DeviceEvent&)>;
  // A burst of dropped events: how many, and whether a DataEvent was among them.
  using DropReport = std::function<void(size_t dropped, bool data_event_dropped)>;
  // Wakes the owning thread, from any thread, so that it calls Drain(); false when it could not.
  using Wake = std::function<bool()>;

  // On the owning thread: `deliver` is called for each event and `report` for each burst of
  // dropped events, on that thread, from Drain(); `wake` asks for a Drain().
  EventQueue(Delivery deliver, DropReport report, Wake wake);

  // Disallow copy and move.
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // From any thread: queues the event and wakes the owning thread if the queue was empty; drops
  // it when the queue is full (or still draining after it was).
  void Post(const DeviceEvent& event);

  // On the owning thread: delivers a batch of the queued events, and wakes the thread again for
  // the rest.
  void Drain();

  // On the owning thread: nothing queued so far is delivered any more (events posted afterwards
  // are), and a burst of drops in progress is forgotten: its events were fired before, and would
  // not be delivered either.
  void Invalidate();

  // On the owning thread: whether events are pending, queued or taken off the queue for a
  // delivery that has not finished (the event being delivered included), or an event delivered at
  // once is still being delivered (DeliveringAtOnce).
  bool HasPending();

  // On the owning thread, while an event is delivered at once, not through the queue: it counts
  // as pending, so that an event fired meanwhile on this thread (from inside a control call the
  // delivery makes) is queued behind it.
  class DeliveringAtOnce {
   public:
    explicit DeliveringAtOnce(EventQueue& queue) : queue_(queue) { ++queue_.in_delivery_; }
    ~DeliveringAtOnce() { --queue_.in_delivery_; }
    DeliveringAtOnce(const DeliveringAtOnce&) = delete;
    DeliveringAtOnce& operator=(const DeliveringAtOnce&) = delete;

   private:
    EventQueue& queue_;
  };

 private:
  struct Entry {
    DeviceEvent event;
    uint64_t generation;
  };

  // Wakes the owning thread; a failed wake-up lets the next event try again.
  void WakeOwner();

  Delivery deliver_;
  DropReport report_;
  Wake wake_;
  std::mutex lock_;
  std::deque<Entry> queue_;
  uint64_t generation_ = 0;
  bool wake_posted_ = false;
  EventBound bound_;
  // Events taken off the queue, or delivered at once, whose delivery has not finished; owning
  // thread only.
  size_t in_delivery_ = 0;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_EVENT_QUEUE_H_
