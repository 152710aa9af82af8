#include "calls/device_thread.h"

#include <objbase.h>

#include <utility>

#include "trace/trace.h"

namespace torvane {
namespace {

// What the new thread starts with: itself, kept alive by the thread, and the DLL's reference.
struct Launch {
  std::shared_ptr<DeviceThread> thread;
  HMODULE module;
};

HMODULE ReferenceThisModule() {
  HMODULE module = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&ReferenceThisModule), &module)) {
    return nullptr;
  }
  return module;
}

}  // namespace

DeviceThread::DeviceThread() = default;

DeviceThread::~DeviceThread() {
  if (thread_ != nullptr) ::CloseHandle(thread_);
  if (wake_ != nullptr) ::CloseHandle(wake_);
}

std::shared_ptr<DeviceThread> DeviceThread::Start(Job first) {
  std::shared_ptr<DeviceThread> thread(new DeviceThread());
  thread->wake_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (thread->wake_ == nullptr) {
    TraceHex("DeviceThread CreateEventW failed: ", static_cast<long>(::GetLastError()));
    return nullptr;
  }
  thread->jobs_.push_back(std::move(first));
  const HMODULE module = ReferenceThisModule();
  if (module == nullptr) {
    TraceHex("DeviceThread GetModuleHandleExW failed: ", static_cast<long>(::GetLastError()));
    return nullptr;
  }
  auto* start = new Launch{thread, module};
  DWORD id = 0;
  // Started suspended, so that its handle and id are in place before it runs.
  const HANDLE handle =
      ::CreateThread(nullptr, 0, &DeviceThread::Main, start, CREATE_SUSPENDED, &id);
  if (handle == nullptr) {
    TraceHex("DeviceThread CreateThread failed: ", static_cast<long>(::GetLastError()));
    delete start;
    ::FreeLibrary(module);
    return nullptr;
  }
  thread->thread_ = handle;
  thread->id_ = id;
  ::ResumeThread(handle);
  return thread;
}

DWORD WINAPI DeviceThread::Main(void* parameter) {
  HMODULE module = nullptr;
  {
    std::unique_ptr<Launch> start(static_cast<Launch*>(parameter));
    module = start->module;
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com)) TraceHex("DeviceThread CoInitializeEx failed: ", com);
    start->thread->Run();
    // What the thread still holds goes while COM is still initialised here: the last job's
    // captures, the jobs dropped, and the thread object itself when it is the last holder.
    start.reset();
    if (SUCCEEDED(com)) ::CoUninitialize();
  }
  ::FreeLibraryAndExitThread(module, 0);
  return 0;
}

void DeviceThread::Run() {
  for (;;) {
    std::deque<Job> ready;
    {
      std::lock_guard<std::mutex> lock(lock_);
      if (finishing_) break;
      ready.swap(jobs_);
    }
    for (Job& job : ready) {
      {
        std::lock_guard<std::mutex> lock(lock_);
        if (finishing_) break;
      }
      job(*this);
      job = nullptr;
    }
    {
      std::lock_guard<std::mutex> lock(lock_);
      if (finishing_) break;
      if (!jobs_.empty()) continue;
    }
    const DWORD woken =
        ::MsgWaitForMultipleObjectsEx(1, &wake_, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (woken == WAIT_OBJECT_0 + 1) {
      MSG message;
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // No one else's loop runs on this thread: a WM_QUIT here ends nothing.
        if (message.message == WM_QUIT) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
  }
  Job last;
  std::deque<Job> dropped;
  {
    std::lock_guard<std::mutex> lock(lock_);
    last = std::move(last_);
    dropped.swap(jobs_);
  }
  dropped.clear();
  if (last) last(*this);
}

void DeviceThread::Submit(Job job) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (finishing_) return;
    jobs_.push_back(std::move(job));
  }
  ::SetEvent(wake_);
}

void DeviceThread::Finish(Job last) {
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (finishing_) return;
    finishing_ = true;
    last_ = std::move(last);
  }
  ::SetEvent(wake_);
}

bool DeviceThread::WaitForEnd(DWORD milliseconds) {
  return ::WaitForSingleObject(thread_, milliseconds) == WAIT_OBJECT_0;
}

}  // namespace torvane
