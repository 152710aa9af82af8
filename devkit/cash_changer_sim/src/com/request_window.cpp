// The request window: taking requests from the pipe thread and carrying them out on the
// control's thread.
#include "com/request_window.h"

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "com/module.h"
#include "com/window_class.h"
#include "pipe/pipe_answers.h"
#include "surface/control_surface.h"

namespace cash_changer_sim {
namespace {

constexpr wchar_t kWindowClass[] = L"TorvaneCashChangerSimRequests";
constexpr UINT kRequestMessage = WM_APP + 0x41;
constexpr UINT kDestroyMessage = WM_APP + 0x42;

}  // namespace

std::shared_ptr<RequestWindow> RequestWindow::Make() {
  std::shared_ptr<RequestWindow> requests(new (std::nothrow) RequestWindow());
  if (requests == nullptr) return nullptr;
  if (!AcquireWindowClass(kWindowClass, &RequestWindow::WindowProcedure)) return nullptr;
  HWND window = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ModuleInstance(), nullptr);
  if (window == nullptr) {
    ReleaseWindowClass(kWindowClass);
    return nullptr;
  }
  // The window keeps the object alive until it is destroyed (WM_NCDESTROY frees this).
  auto* holder = new (std::nothrow) std::shared_ptr<RequestWindow>(requests);
  if (holder == nullptr) {
    ::DestroyWindow(window);
    ReleaseWindowClass(kWindowClass);
    return nullptr;
  }
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(holder));
  requests->window_ = window;
  requests->thread_ = ::GetCurrentThreadId();
  return requests;
}

bool RequestWindow::Post(const std::shared_ptr<PendingRequest>& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return false;
  waiting_.push_back(request);
  if (!::PostMessageW(window_, kRequestMessage, 0, 0)) {
    // The window is gone (its thread ended without releasing the control).
    waiting_.pop_back();
    return false;
  }
  return true;
}

LRESULT CALLBACK RequestWindow::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  auto* holder =
      reinterpret_cast<std::shared_ptr<RequestWindow>*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kRequestMessage:
      if (holder != nullptr) {
        const std::shared_ptr<RequestWindow> self = *holder;
        self->CarryOut();
      }
      return 0;
    case kDestroyMessage:
      ::DestroyWindow(window);
      ReleaseWindowClass(kWindowClass);
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete holder;
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

void RequestWindow::CarryOut() {
  for (;;) {
    std::shared_ptr<PendingRequest> request;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (waiting_.empty()) return;
      request = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // A request that the pipe thread gave up on is never carried out.
    if (!request->Begin()) continue;
    std::string answer;
    try {
      answer = HandleRequest(TheDevice(), request->line()).json;
    } catch (...) {
      answer = R"({"sim":"","ok":false,"error":"the simulator failed to answer"})";
    }
    request->Finish(std::move(answer));
  }
}

void RequestWindow::Close() {
  std::vector<std::shared_ptr<PendingRequest>> refused;
  HWND window = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return;
    closed_ = true;
    refused.assign(waiting_.begin(), waiting_.end());
    waiting_.clear();
    window = window_;
    window_ = nullptr;
  }
  for (const std::shared_ptr<PendingRequest>& request : refused) {
    request->Refuse(
        UnansweredAnswer(request->line(), "the control was released before it took the request"));
  }
  if (window == nullptr) return;
  if (::GetCurrentThreadId() == thread_) {
    ::DestroyWindow(window);
    ReleaseWindowClass(kWindowClass);
  } else {
    // Only the window's own thread may destroy it.
    ::PostMessageW(window, kDestroyMessage, 0, 0);
  }
}

}  // namespace cash_changer_sim
