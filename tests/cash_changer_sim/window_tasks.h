// WindowTasks: a message-only window of the thread that makes it, each message posted to it
// running one task there: what a test has a message loop dispatch, for instance inside a control
// call that pumps its thread's messages.
#ifndef TORVANE_TESTS_CASH_CHANGER_SIM_WINDOW_TASKS_H_
#define TORVANE_TESTS_CASH_CHANGER_SIM_WINDOW_TASKS_H_

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

namespace sim_test {

class WindowTasks {
 public:
  // The window, on the calling thread; destroy it on the same thread.
  WindowTasks();
  ~WindowTasks();
  WindowTasks(const WindowTasks&) = delete;
  WindowTasks& operator=(const WindowTasks&) = delete;

  // Posts `task` to the window (from any thread); it runs when the window's thread dispatches the
  // message.
  void Post(std::function<void()> task);

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void RunOne();

  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace sim_test

#endif  // TORVANE_TESTS_CASH_CHANGER_SIM_WINDOW_TASKS_H_
