// StaThread: a thread of a test's own that is a single-threaded COM apartment with a message loop,
// as a plugin's device thread is: it waits with MsgWaitForMultipleObjectsEx, dispatches its
// messages (a control's events and the requests handed to it arrive so), and runs the tasks the
// test gives it between them. Tasks are not window messages, so a control that pumps inside a call
// never runs the next task inside it.
//
// The simulator's class object is taken from the DLL itself (DllGetClassObject), so that a control
// can be made on any thread without a registration in that thread's apartment.
#ifndef TORVANE_TESTS_CASH_CHANGER_SIM_STA_THREAD_H_
#define TORVANE_TESTS_CASH_CHANGER_SIM_STA_THREAD_H_

#include <windows.h>
#include <unknwn.h>

#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sim_test {

class StaThread {
 public:
  // Starts the thread and waits until its apartment is there.
  StaThread();
  // Ends its loop (after the tasks given) and joins it.
  ~StaThread();
  StaThread(const StaThread&) = delete;
  StaThread& operator=(const StaThread&) = delete;

  DWORD id() const { return id_; }

  // Runs `task` on the thread and waits for it to end, for up to 30 s; false (with a test
  // failure) when it did not end by then.
  bool Run(std::function<void()> task);
  // Gives the thread `task` without waiting for it.
  void Post(std::function<void()> task);

 private:
  void Loop();

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  HANDLE task_ready_ = nullptr;  // auto-reset
  DWORD id_ = 0;
  std::thread thread_;
};

// The simulator's class object, from its DllGetClassObject; null (with a test failure) when there
// is none. The caller releases it.
IClassFactory* SimClassFactory();

}  // namespace sim_test

#endif  // TORVANE_TESTS_CASH_CHANGER_SIM_STA_THREAD_H_
