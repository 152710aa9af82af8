// EventQueue: carries device events that the control fires on another thread over to the platform
// thread, the only thread on which the plugin may call the control or send on its channel.
//
// The firing thread copies the event's values into a locked first-in-first-out queue; when the
// queue turns non-empty it wakes a message-only window with one posted message (never one message
// per event: a thread's message queue holds a limited number of them), and the window procedure,
// which runs on the platform thread as its message loop pumps, drains the queue a batch at a time,
// so that a thread that keeps firing cannot hold the platform thread in it. An event is
// delivered only if no Invalidate() happened between its firing and its delivery.
#ifndef TORVANE_WINDOWS_SRC_DEVICE_EVENT_QUEUE_H_
#define TORVANE_WINDOWS_SRC_DEVICE_EVENT_QUEUE_H_

#include <windows.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "device/device_event.h"

namespace torvane {

class EventQueue {
 public:
  using Delivery = std::function<void(const DeviceEvent&)>;

  // On the platform thread: creates the message-only window whose procedure calls `deliver`.
  explicit EventQueue(Delivery deliver);
  // On the platform thread: destroys the window; whatever is still queued is dropped.
  ~EventQueue();

  // Disallow copy and move.
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // From any thread: queues the event and wakes the platform thread if the queue was empty.
  void Post(const DeviceEvent& event);

  // On the platform thread: nothing queued so far is delivered any more (events posted afterwards
  // are).
  void Invalidate();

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
  HWND window_ = nullptr;
  std::mutex lock_;
  std::deque<Entry> queue_;
  uint64_t generation_ = 0;
  bool wake_posted_ = false;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_DEVICE_EVENT_QUEUE_H_
