// RequestWindow: where control-surface requests from other threads (the pipe's, the callers of
// CashChangerSimRequest) reach a control instance's thread. A message-only window, made on the
// thread that creates the control (its apartment's thread), is posted one message per request; its
// window procedure takes the request and carries it out there with the control surface's
// HandleRequest, as the device's events are fired there. So a request never runs while a member
// call of that thread is in progress (unless the call pumps), and the events it causes are queued
// and fired as the device would fire them.
//
// Shared by the control, its window and the router (std::shared_ptr). Close (the control's
// destruction) stops taking requests, answers those it had not begun that they were not carried
// out, and destroys the window (from another thread, by a message to it).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_REQUEST_WINDOW_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_REQUEST_WINDOW_H_

#include <windows.h>

#include <deque>
#include <memory>
#include <mutex>

#include "com/message_window.h"
#include "pipe/request_router.h"

namespace cash_changer_sim {

class RequestWindow final : public RequestTarget,
                            public MessageWindowOwner,
                            public std::enable_shared_from_this<RequestWindow> {
 public:
  // The window of instance `instance`, on the calling thread; null when it cannot be made.
  static std::shared_ptr<RequestWindow> Make(unsigned long instance);

  ~RequestWindow() override = default;
  RequestWindow(const RequestWindow&) = delete;
  RequestWindow& operator=(const RequestWindow&) = delete;

  // RequestTarget: called on any thread.
  bool Post(const std::shared_ptr<PendingRequest>& request) override;
  unsigned long instance() const override { return instance_; }
  DWORD thread() const override { return thread_; }

  void Close();

 private:
  RequestWindow(unsigned long instance, DWORD thread) : instance_(instance), thread_(thread) {}

  // MessageWindowOwner, on the window's thread: carries out every request waiting, in order.
  void OnWindowWake() override;

  const unsigned long instance_;
  const DWORD thread_;
  std::mutex mutex_;
  std::deque<std::shared_ptr<PendingRequest>> waiting_;
  bool closed_ = false;
  MessageWindow window_;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_REQUEST_WINDOW_H_
