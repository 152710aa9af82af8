// EventDelivery: the thread on which a control instance fires its events, and the wake-ups that
// bring it there. The device queues an instance's events and wakes its delivery; the delivery
// takes them one by one (Device::TakeEvent decides which may go now) and fires each to the
// instance's sinks.
//
// Two ways, chosen when the control is created:
//   - through the creating thread's message queue (the default, as real controls do): a
//     message-only window of the instance, made on the creating thread, is posted one message
//     per wake-up and fires in its window procedure, so events arrive only while that thread
//     pumps messages;
//   - from a worker thread of the instance, which waits for wake-ups and fires there.
// Never from inside a member call: a call that causes an event only queues it.
//
// The delivery is shared by the control, its window and its worker, and outlives whichever goes
// last. Stop (called by the control's destruction, after it has detached from the device) joins
// the worker (unless it runs on the worker itself) and destroys the window.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_EVENT_DELIVERY_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_EVENT_DELIVERY_H_

#include <windows.h>

#include <atomic>
#include <memory>

#include "com/event_sinks.h"
#include "com/message_window.h"
#include "model/device.h"

namespace cash_changer_sim {

// On the calling thread: fires now the events that the message-queue deliveries of this thread's
// instances were woken for (their wake-ups dispatched here, in order), and those that these cause
// in turn (a DataEvent that its sink lets the next one follow), until none is waiting. A request
// carried out for another thread calls it before it answers, so that the events the request caused
// have been fired once its answer is back, wherever the instance lives. Not while a burst runs: a
// burst fires in its delivery's own turns, however long it goes on.
void FireWakenEventsOfThisThread();

class EventDelivery final : public EventWaker,
                            public MessageWindowOwner,
                            public std::enable_shared_from_this<EventDelivery> {
 public:
  enum class Thread { kMessageQueue, kWorker };

  // Makes the window (on the calling thread) or starts the worker; null when that fails.
  static std::shared_ptr<EventDelivery> Start(Device& device, std::shared_ptr<EventSinks> sinks,
                                              Thread thread);

  ~EventDelivery();
  EventDelivery(const EventDelivery&) = delete;
  EventDelivery& operator=(const EventDelivery&) = delete;

  // The instance whose events this delivers; set once, after the device attached it.
  void SetInstance(InstanceId id) { instance_ = id; }

  // EventWaker: called with the device locked.
  void Wake() override;

  void Stop();

 private:
  EventDelivery(Device& device, std::shared_ptr<EventSinks> sinks, Thread thread);

  bool MakeWindow();
  bool StartWorker();
  // MessageWindowOwner: a wake-up reached the window.
  void OnWindowWake() override;
  static DWORD WINAPI WorkerMain(void* parameter);
  void RunWorker();
  // Fires every event the instance may deliver now; a sink that pumps messages inside an event
  // does not start a second, nested drain.
  void Drain();

  Device& device_;
  std::shared_ptr<EventSinks> sinks_;
  const Thread thread_;
  std::atomic<InstanceId> instance_{0};
  std::atomic<bool> stopped_{false};
  bool draining_ = false;  // touched by the delivering thread only

  // The message queue way.
  MessageWindow window_;
  std::atomic<bool> wake_posted_{false};

  // The worker way.
  HANDLE worker_ = nullptr;
  DWORD worker_id_ = 0;
  HANDLE wake_event_ = nullptr;
  HANDLE stop_event_ = nullptr;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_EVENT_DELIVERY_H_
