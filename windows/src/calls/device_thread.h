// DeviceThread: the plugin's own thread for the control, when the app asks for one: a COM
// single-threaded apartment whose loop waits for jobs from the platform thread and dispatches its
// own thread's messages (the control's, the plugin's event queue) meanwhile. Jobs are handed over
// through a queue that only the loop's outer wait reads (an event, then the thread's messages),
// never as window messages, so a control that pumps messages inside a job cannot start the next
// one there. Jobs run one at a time, in the order handed over.
//
// The thread holds its own reference to the plugin DLL, taken before it starts and given back as
// it ends (FreeLibraryAndExitThread), so that the code it runs cannot be unloaded under it even
// when the platform thread stops waiting for it. It never waits on the platform thread.
#ifndef TORVANE_WINDOWS_SRC_CALLS_DEVICE_THREAD_H_
#define TORVANE_WINDOWS_SRC_CALLS_DEVICE_THREAD_H_

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace torvane {

class DeviceThread : public std::enable_shared_from_this<DeviceThread> {
 public:
  // A job runs on the thread and is given the thread (to end it from inside, with Finish).
  using Job = std::function<void(DeviceThread& thread)>;

  // Starts the thread; `first` is its first job. Null, traced, when it could not be started.
  static std::shared_ptr<DeviceThread> Start(Job first);
  ~DeviceThread();

  DeviceThread(const DeviceThread&) = delete;
  DeviceThread& operator=(const DeviceThread&) = delete;

  // From any thread: `job` runs on the thread after those handed over before it. Dropped once
  // the thread is finishing.
  void Submit(Job job);

  // From any thread: the thread ends after the job that runs now (or at once, between jobs): the
  // jobs not started are dropped, then `last` runs on the thread, COM is uninitialised there, and
  // the thread ends. Only the first call counts.
  void Finish(Job last);

  // From another thread: waits without pumping, at most `milliseconds`, for the thread's end.
  bool WaitForEnd(DWORD milliseconds);

  // The thread's id.
  DWORD id() const { return id_; }

 private:
  DeviceThread();
  static DWORD WINAPI Main(void* parameter);
  // The loop; returns when the thread is to end.
  void Run();

  HANDLE thread_ = nullptr;
  HANDLE wake_ = nullptr;
  DWORD id_ = 0;
  std::mutex lock_;
  std::deque<Job> jobs_;
  bool finishing_ = false;
  Job last_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_DEVICE_THREAD_H_
