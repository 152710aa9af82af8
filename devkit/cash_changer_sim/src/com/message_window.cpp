// The message-only windows: counting the windows of each class, making them, and their window
// procedure.
#include "com/message_window.h"

#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "com/module.h"

namespace cash_changer_sim {
namespace {

// Runs message-only windows that turn posted messages into calls on an owner. Make registers the
// class if needed, creates the window and stores a WindowHolder whose shared_ptr keeps the owner
// alive; PostWake reaches Procedure, which calls OnWindowWake. Destroy ends the window, directly
// or by a posted message, and WM_NCDESTROY frees the holder. The window counts behind
// g_class_mutex are shared by all windows here, and an AcquireWindowClass that succeeded needs one
// ReleaseWindowClass.
constexpr UINT kWakeMessage = WM_APP + 0x31;
constexpr UINT kDestroyMessage = WM_APP + 0x32;

// What a window holds (GWLP_USERDATA) until WM_NCDESTROY frees it.
struct WindowHolder {
  std::shared_ptr<MessageWindowOwner> owner;
  // Not owned, and read again when the window is destroyed, so the name must outlive the window,
  // as a string constant does.
  const wchar_t* class_name;
};

std::mutex g_class_mutex;

std::map<std::wstring, long>& WindowCounts() {
  static std::map<std::wstring, long> counts;
  return counts;
}

// Registers the class `name` with `procedure` unless a window of it exists; false on failure.
bool AcquireWindowClass(const wchar_t* name, WNDPROC procedure) {
  std::lock_guard<std::mutex> lock(g_class_mutex);
  long& count = WindowCounts()[name];
  // For two windows the count goes 0, 1, 2 and only the first registers; closing them takes it to
  // 1, then 0, and only the last unregisters.
  if (count == 0) {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = ModuleInstance();
    window_class.lpszClassName = name;
    if (::RegisterClassExW(&window_class) == 0 &&
        ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return false;
    }
  }
  ++count;
  return true;
}

// After a window of the class is destroyed.
void ReleaseWindowClass(const wchar_t* name) {
  std::lock_guard<std::mutex> lock(g_class_mutex);
  long& count = WindowCounts()[name];
  if (count > 0 && --count == 0) ::UnregisterClassW(name, ModuleInstance());
}

}  // namespace

bool MessageWindow::Make(const wchar_t* class_name, std::shared_ptr<MessageWindowOwner> owner) {
  if (!AcquireWindowClass(class_name, &MessageWindow::Procedure)) return false;
  HWND window = ::CreateWindowExW(0, class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ModuleInstance(), nullptr);
  if (window == nullptr) {
    ReleaseWindowClass(class_name);
    return false;
  }
  auto* holder = new (std::nothrow) WindowHolder{std::move(owner), class_name};
  // The window has no holder stored yet, so WM_NCDESTROY finds null and deletes nothing.
  if (holder == nullptr) {
    ::DestroyWindow(window);
    ReleaseWindowClass(class_name);
    return false;
  }
  ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(holder));
  class_name_ = class_name;
  window_ = window;
  thread_ = ::GetCurrentThreadId();
  return true;
}

bool MessageWindow::PostWake() const {
  return ::PostMessageW(window_, kWakeMessage, 0, 0) != FALSE;
}

void MessageWindow::Destroy() {
  if (window_ == nullptr) return;
  // Windows lets only the creating thread destroy a window, so another thread posts the request,
  // which waits until the creating thread pumps messages.
  if (::GetCurrentThreadId() == thread_) {
    ::DestroyWindow(window_);
    ReleaseWindowClass(class_name_);
  } else {
    ::PostMessageW(window_, kDestroyMessage, 0, 0);
  }
  window_ = nullptr;
}

LRESULT CALLBACK MessageWindow::Procedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) {
  auto* holder = reinterpret_cast<WindowHolder*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kWakeMessage:
      if (holder != nullptr) {
        // Held here too: the owner may destroy its window while it runs.
        const std::shared_ptr<MessageWindowOwner> owner = holder->owner;
        owner->OnWindowWake();
      }
      return 0;
    case kDestroyMessage:
      if (holder != nullptr) {
        // Copied out first, because DestroyWindow sends WM_NCDESTROY before it returns, and that
        // deletes the holder.
        const wchar_t* class_name = holder->class_name;
        ::DestroyWindow(window);
        ReleaseWindowClass(class_name);
      }
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete holder;
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace cash_changer_sim
