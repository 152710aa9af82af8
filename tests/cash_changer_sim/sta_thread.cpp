// The test's apartment thread and its loop.
#include "sta_thread.h"

#include <objbase.h>

#include <gtest/gtest.h>

#include <memory>

#include "devkit_support/control_identities.h"

namespace sim_test {

// Runs a COM apartment on its own thread and feeds it tasks through a mutex-guarded queue. Post
// and Run add a task and set an event; Loop empties the queue, dispatches window messages, then
// sleeps until the event or a message arrives. The constructor returns once the thread has made
// its message queue and signalled that it is about to enter Loop.
StaThread::StaThread() : task_ready_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  HANDLE started = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = std::thread([this, started] {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Written before the started event is set, so id() can be read as soon as the constructor
    // returns.
    id_ = ::GetCurrentThreadId();
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue
    ::SetEvent(started);
    Loop();
    ::CoUninitialize();
  });
  ::WaitForSingleObject(started, INFINITE);
  ::CloseHandle(started);
}

StaThread::~StaThread() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Loop looks at this flag only when the queue is empty, so tasks posted earlier still run.
    stopping_ = true;
  }
  ::SetEvent(task_ready_);
  thread_.join();
  ::CloseHandle(task_ready_);
}

void StaThread::Post(std::function<void()> task) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ::SetEvent(task_ready_);
}

bool StaThread::Run(std::function<void()> task) {
  // Shared with the task, so the handle stays valid if Run gives up after 30 s and the task
  // signals it later.
  auto done = std::shared_ptr<void>(::CreateEventW(nullptr, TRUE, FALSE, nullptr), ::CloseHandle);
  Post([task = std::move(task), done] {
    task();
    ::SetEvent(done.get());
  });
  const bool ended = ::WaitForSingleObject(done.get(), 30000) == WAIT_OBJECT_0;
  EXPECT_TRUE(ended) << "a task on the apartment thread did not end within 30 s";
  return ended;
}

void StaThread::Loop() {
  for (;;) {
    for (;;) {
      std::function<void()> task;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) {
          if (stopping_) return;
          break;
        }
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // Called without the lock, so a task may itself Post another.
      task();
    }
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjectsEx(1, &task_ready_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

IClassFactory* SimClassFactory() {
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
  const auto get_class_object = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"cash_changer_sim.dll"), "DllGetClassObject")));
  if (get_class_object == nullptr) {
    ADD_FAILURE() << "cash_changer_sim.dll has no DllGetClassObject";
    return nullptr;
  }
  IClassFactory* factory = nullptr;
  const HRESULT hr = get_class_object(devkit_support::kControlClsid, IID_IClassFactory,
                                      reinterpret_cast<void**>(&factory));
  EXPECT_EQ(hr, S_OK);
  return factory;
}

}  // namespace sim_test
