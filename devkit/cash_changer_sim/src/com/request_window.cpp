// The request window: taking requests from other threads and carrying them out on the control's
// thread.
#include "com/request_window.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "com/event_delivery.h"
#include "com/message_window.h"
#include "com/module.h"
#include "pipe/pipe_answers.h"
#include "surface/control_surface.h"

namespace cash_changer_sim {
namespace {

constexpr wchar_t kWindowClass[] = L"TorvaneCashChangerSimRequests";

}  // namespace

std::shared_ptr<RequestWindow> RequestWindow::Make(unsigned long instance) {
  std::shared_ptr<RequestWindow> requests(new (std::nothrow)
                                              RequestWindow(instance, ::GetCurrentThreadId()));
  if (requests == nullptr) return nullptr;
  // The window keeps the object alive until it is destroyed.
  if (!requests->window_.Make(kWindowClass, requests)) return nullptr;
  return requests;
}

bool RequestWindow::Post(const std::shared_ptr<PendingRequest>& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  waiting_.push_back(request);
  if (!window_.PostWake()) {
    // The window is gone (its thread ended without releasing the control).
    waiting_.pop_back();
    return false;
  }
  return true;
}

void RequestWindow::OnWindowWake() {
  for (;;) {
    std::shared_ptr<PendingRequest> request;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (waiting_.empty()) return;
      request = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // A request that its waiting thread gave up on is never carried out.
    if (!request->Begin()) continue;
    PendingAnswer answer;
    try {
      SurfaceAnswer carried = HandleRequest(TheDevice(), request->line());
      // The events it caused are fired before the answer goes back to the other thread.
      FireWakenEventsOfThisThread();
      answer = PendingAnswer{carried.status, std::move(carried.json)};
    } catch (...) {
      answer = PendingAnswer{1, R"({"sim":"","ok":false,"error":"the simulator failed to answer"})"};
    }
    request->Finish(std::move(answer));
  }
}

void RequestWindow::Close() {
  std::vector<std::shared_ptr<PendingRequest>> refused;
  MessageWindow window;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    refused.assign(waiting_.begin(), waiting_.end());
    waiting_.clear();
    window = std::exchange(window_, MessageWindow());
  }
  for (const std::shared_ptr<PendingRequest>& request : refused) {
    request->Refuse(
        UnansweredAnswer(request->line(), "the control was released before it took the request"));
  }
  window.Destroy();
}

}  // namespace cash_changer_sim
