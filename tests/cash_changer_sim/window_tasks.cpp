// The tasks' window.
#include "window_tasks.h"

#include <gtest/gtest.h>

namespace sim_test {
namespace {

// Runs queued functions from a thread's message dispatch. Post stores a task and posts one
// message; Procedure receives it, and RunOne takes the oldest task. The message carries no data,
// so the queue alone decides which task runs.
constexpr wchar_t kClass[] = L"TorvaneSimTestTasks";
constexpr UINT kTaskMessage = WM_APP + 0x51;

}  // namespace

WindowTasks::WindowTasks() {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof(window_class);
  window_class.lpfnWndProc = &WindowTasks::Procedure;
  window_class.hInstance = ::GetModuleHandleW(nullptr);
  window_class.lpszClassName = kClass;
  ::RegisterClassExW(&window_class);  // already there for the second window: that is fine
  window_ = ::CreateWindowExW(0, kClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  EXPECT_NE(window_, nullptr);
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

WindowTasks::~WindowTasks() {
  if (window_ != nullptr) ::DestroyWindow(window_);
}

void WindowTasks::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  EXPECT_TRUE(::PostMessageW(window_, kTaskMessage, 0, 0));
}

void WindowTasks::RunOne() {
  std::function<void()> task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (tasks_.empty()) return;
    task = std::move(tasks_.front());
    tasks_.pop_front();
  }
  // Runs after the lock is released, so the task can post more tasks, or pump messages and enter
  // RunOne again.
  task();
}

LRESULT CALLBACK WindowTasks::Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kTaskMessage) {
    auto* tasks = reinterpret_cast<WindowTasks*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // The pointer is stored only after the window has been created, so it is null until then.
    if (tasks != nullptr) tasks->RunOne();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace sim_test
