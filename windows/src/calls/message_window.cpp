/*
 * Gives a thread a hidden window whose posted messages end up in a handler. The constructor
 * registers the shared class, creates the window and stores the owner's pointer in it; Post queues
 * a message, and WindowProc reads the pointer back to find the handler. If either creation step
 * fails, window_ stays null and Post returns false.
 */
#include "calls/message_window.h"

#include <mutex>
#include <string>
#include <utility>

#include "trace/trace.h"

// The module (DLL) that this code is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace torvane {
namespace {

constexpr wchar_t kWindowClassName[] = L"TorvaneEventQueueWindow";

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// The window class, registered with this module's instance on first use and unregistered when
// the module unloads.
class WindowClass {
 public:
  ~WindowClass() {
    if (registered_) ::UnregisterClassW(kWindowClassName, ModuleInstance());
  }

  // A failed registration leaves the flag false, so the next window tries again. The lock keeps
  // two threads from registering the same class name at once.
  bool Register(WNDPROC procedure) {
    std::lock_guard<std::mutex> lock(lock_);
    if (!registered_) {
      WNDCLASSEXW window_class = {};
      window_class.cbSize = sizeof(window_class);
      window_class.lpfnWndProc = procedure;
      window_class.hInstance = ModuleInstance();
      window_class.lpszClassName = kWindowClassName;
      registered_ = ::RegisterClassExW(&window_class) != 0;
    }
    return registered_;
  }

 private:
  std::mutex lock_;
  bool registered_ = false;
};

WindowClass window_class;

}  // namespace

MessageWindow::MessageWindow(const char* name, Handler handler)
    : name_(name), handler_(std::move(handler)), thread_(::GetCurrentThreadId()) {
  if (!window_class.Register(&MessageWindow::WindowProc)) {
    Trace(std::string(name_) + " RegisterClassExW failed: ", static_cast<long>(::GetLastError()));
    return;
  }
  window_ = ::CreateWindowExW(0, kWindowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ModuleInstance(), nullptr);
  if (window_ == nullptr) {
    Trace(std::string(name_) + " CreateWindowExW failed: ", static_cast<long>(::GetLastError()));
    return;
  }
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageWindow::~MessageWindow() {
  // The owner pointer is cleared first, so a private message that still reaches the procedure
  // finds null and is ignored. DestroyWindow works only on the thread that created the window.
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

bool MessageWindow::Post(UINT message) {
  if (window_ == nullptr) return false;
  if (!::PostMessageW(window_, message, 0, 0)) {
    Trace(std::string(name_) + " PostMessageW failed: ", static_cast<long>(::GetLastError()));
    return false;
  }
  return true;
}

LRESULT CALLBACK MessageWindow::WindowProc(HWND window, UINT message, WPARAM wparam,
                                           LPARAM lparam) {
  // Only the private range, 0x8000 to 0xBFFF, goes to the handler: WM_APP + 1 is 0x8001 and does,
  // while the messages sent during creation lie below it and take the default path.
  if (message >= WM_APP && message <= 0xBFFF) {
    auto* owner = reinterpret_cast<MessageWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (owner == nullptr) return 0;
    // The handler may destroy the owner (and its handler with it): a copy runs, and nothing of
    // the owner is touched afterwards.
    const Handler handler = owner->handler_;
    handler(message);
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace torvane
