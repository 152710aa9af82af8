// EventQueue: carries device events that the control fires on another thread over to the platform
// thread, the only thread on which the plugin may call the control or send on its channel.
//
// The firing thread copies the event's values into a locked first-in-first-out queue; when the
// queue turns non-empty it wakes a message-only window with one posted message (never one message
// per event: a thread's message queue holds a limited number of them), and the window procedure,
// which runs on the platform thread as its message loop pumps, drains the queue a batch at a time,
// so that a thread that keeps firing cannot hold the platform thread in it. An event is
// delivered only if no Invalidate() happened between its firing and its delivery.
//
// The queue is bounded (kCapacity events), so that a control that fires faster than the platform
// thread delivers, or while it is busy, cannot grow it without end. When it is full, the events
// beyond it are dropped, the newest first (what is queued stays), until delivery has brought it
// down to half its capacity; each such burst is reported once, on the platform thread, after the
// delivery that ended it, with the number of events dropped and whether a DataEvent was among
// them.
#ifndef TORVANE_WINDOWS_SRC_DEVICE_EVENT_QUEUE_H_
#define TORVANE_WINDOWS_SRC_DEVICE_EVENT_QUEUE_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "device/device_event.h"

namespace torvane {

class EventQueue {
 public:
  // The most events queued at once, and the level at which a burst of drops ends.
  static constexpr size_t kCapacity = 4096;
  static constexpr size_t kResumeLevel = kCapacity / 2;

  using Delivery = std::function<void(const DeviceEvent&)>;
  // A burst of dropped events: how many, and whether a DataEvent was among them.
  using DropReport = std::function<void(size_t dropped, bool data_event_dropped)>;

  // On the platform thread: creates the message-only window whose procedure calls `deliver` for
  // each event and `report` for each burst of dropped events.
  EventQueue(Delivery deliver, DropReport report);
  // On the platform thread: destroys the window; whatever is still queued is dropped.
  ~EventQueue();

  // Disallow copy and move.
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // From any thread: queues the event and wakes the platform thread if the queue was empty; drops
  // it when the queue is full (or still draining after it was).
  void Post(const DeviceEvent& event);

  // On the platform thread: nothing queued so far is delivered any more (events posted afterwards
  // are), and a burst of drops in progress is forgotten: its events were fired before, and would
  // not be delivered either.
  void Invalidate();

  // On the platform thread: whether events are pending, queued or taken off the queue for a
  // delivery that has not finished (the event being delivered included), or an event delivered at
  // once is still being delivered (DeliveringAtOnce). Without its window nothing can wait.
  bool HasPending();

  // On the platform thread, while an event is delivered at once, not through the queue: it counts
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

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  // Posts the one wake-up message; a failed post is traced, and the next event tries again.
  void Wake();
  // Delivers a batch of the queued events, and wakes the window again for the rest.
  void Drain();

  Delivery deliver_;
  DropReport report_;
  HWND window_ = nullptr;
  std::mutex lock_;
  std::deque<Entry> queue_;
  uint64_t generation_ = 0;
  bool wake_posted_ = false;
  // The burst of drops in progress: dropping until the queue is down to kResumeLevel.
  bool dropping_ = false;
  size_t dropped_ = 0;
  bool data_event_dropped_ = false;
  // Events taken off the queue, or delivered at once, whose delivery has not finished; platform
  // thread only.
  size_t in_delivery_ = 0;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_DEVICE_EVENT_QUEUE_H_
