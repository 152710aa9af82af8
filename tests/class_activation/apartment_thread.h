// ApartmentThread: a thread of the test's own that is a single-threaded COM apartment, as the
// plugin's device thread is: started at construction, it runs its body between CoInitializeEx and
// CoUninitialize. The test thread waits for it without pumping its own messages, so nothing the
// body did can have run in the test thread's apartment. A body still running 30 s after the wait
// began ends the program (Watchdog), so a call that hangs fails instead of waiting for CTest.
#ifndef TORVANE_TESTS_CLASS_ACTIVATION_APARTMENT_THREAD_H_
#define TORVANE_TESTS_CLASS_ACTIVATION_APARTMENT_THREAD_H_

#include <windows.h>
#include <objbase.h>

#include <functional>
#include <thread>
#include <utility>

#include "devkit_support/control_identities.h"
#include "watchdog.h"

namespace activation_test {

class ApartmentThread {
 public:
  explicit ApartmentThread(std::function<void()> body)
      : thread_([body = std::move(body)] {
          const bool initialized = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
          if (initialized) body();
          if (initialized) ::CoUninitialize();
        }) {}
  ~ApartmentThread() { Join(); }
  ApartmentThread(const ApartmentThread&) = delete;
  ApartmentThread& operator=(const ApartmentThread&) = delete;

  void Join() {
    if (!thread_.joinable()) return;
    torvane_test::Watchdog watchdog("a device thread of the test", 30);
    thread_.join();
  }

 private:
  std::thread thread_;
};

// CoCreateInstance of the control (IUnknown, CLSCTX_ALL) on the calling thread; the control is
// released at once.
inline HRESULT CreateControlHere() {
  IUnknown* unknown = nullptr;
  const HRESULT hr = ::CoCreateInstance(devkit_support::kControlClsid, nullptr, CLSCTX_ALL,
                                        IID_IUnknown, reinterpret_cast<void**>(&unknown));
  if (unknown != nullptr) unknown->Release();
  return hr;
}

// What CreateControlHere answers on a new apartment thread, started now.
inline HRESULT CreateControlOnNewThread() {
  HRESULT hr = E_UNEXPECTED;
  ApartmentThread thread([&hr] { hr = CreateControlHere(); });
  thread.Join();
  return hr;
}

}  // namespace activation_test

#endif  // TORVANE_TESTS_CLASS_ACTIVATION_APARTMENT_THREAD_H_
