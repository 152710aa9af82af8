// The message-only window and the worker thread that fire a control instance's events.
#include "com/event_delivery.h"

#include <objbase.h>

#include <mutex>
#include <new>
#include <utility>

#include "com/module.h"

namespace cash_changer_sim {
namespace {

constexpr wchar_t kWindowClass[] = L"TorvaneCashChangerSimEvents";
constexpr UINT kWakeMessage = WM_APP + 0x31;
constexpr UINT kDestroyMessage = WM_APP + 0x32;

// The window class is registered while any instance's window exists.
std::mutex g_class_mutex;
long g_windows = 0;

bool AcquireWindowClass(WNDPROC procedure) {
  std::lock_guard<std::mutex> lock(g_class_mutex);
  if (g_windows == 0) {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = ModuleInstance();
    window_class.lpszClassName = kWindowClass;
    if (::RegisterClassExW(&window_class) == 0 &&
        ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return false;
    }
  }
  ++g_windows;
  return true;
}

void ReleaseWindowClass() {
  std::lock_guard<std::mutex> lock(g_class_mutex);
  if (--g_windows == 0) ::UnregisterClassW(kWindowClass, ModuleInstance());
}

// Its address names the DLL to GetModuleHandleExW.
const char kModuleAnchor = 0;

struct WorkerStart {
  std::shared_ptr<EventDelivery> delivery;
  HMODULE module;
};

}  // namespace

EventDelivery::EventDelivery(Device& device, std::shared_ptr<EventSinks> sinks, Thread thread)
    : device_(device), sinks_(std::move(sinks)), thread_(thread) {}

EventDelivery::~EventDelivery() {
  if (worker_ != nullptr) ::CloseHandle(worker_);
  if (wake_event_ != nullptr) ::CloseHandle(wake_event_);
  if (stop_event_ != nullptr) ::CloseHandle(stop_event_);
}

std::shared_ptr<EventDelivery> EventDelivery::Start(Device& device,
                                                    std::shared_ptr<EventSinks> sinks,
                                                    Thread thread) {
  std::shared_ptr<EventDelivery> delivery(new EventDelivery(device, std::move(sinks), thread));
  const bool started =
      thread == Thread::kWorker ? delivery->StartWorker() : delivery->MakeWindow();
  if (!started) {
    delivery->Stop();
    return nullptr;
  }
  return delivery;
}

bool EventDelivery::MakeWindow() {
  if (!AcquireWindowClass(&EventDelivery::WindowProcedure)) return false;
  window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ModuleInstance(), nullptr);
  if (window_ == nullptr) {
    ReleaseWindowClass();
    return false;
  }
  window_thread_ = ::GetCurrentThreadId();
  // The window keeps the delivery alive until it is destroyed (WM_NCDESTROY frees this).
  auto* holder = new (std::nothrow) std::shared_ptr<EventDelivery>(shared_from_this());
  if (holder == nullptr) {
    ::DestroyWindow(window_);
    window_ = nullptr;
    ReleaseWindowClass();
    return false;
  }
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(holder));
  return true;
}

LRESULT CALLBACK EventDelivery::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                                LPARAM lparam) {
  auto* holder =
      reinterpret_cast<std::shared_ptr<EventDelivery>*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kWakeMessage:
      if (holder != nullptr) {
        const std::shared_ptr<EventDelivery> self = *holder;
        self->wake_posted_ = false;
        self->Drain();
      }
      return 0;
    case kDestroyMessage:
      ::DestroyWindow(window);
      ReleaseWindowClass();
      return 0;
    case WM_NCDESTROY:
      ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      delete holder;
      return 0;
    default:
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}

bool EventDelivery::StartWorker() {
  wake_event_ = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
  stop_event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (wake_event_ == nullptr || stop_event_ == nullptr) return false;
  // The worker holds the DLL loaded until it has left its last instruction in it.
  HMODULE module = nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&kModuleAnchor), &module)) {
    return false;
  }
  auto* start = new (std::nothrow) WorkerStart{shared_from_this(), module};
  if (start != nullptr) {
    worker_ = ::CreateThread(nullptr, 0, &EventDelivery::WorkerMain, start, 0, &worker_id_);
  }
  if (worker_ == nullptr) {
    delete start;
    ::FreeLibrary(module);
    return false;
  }
  return true;
}

DWORD WINAPI EventDelivery::WorkerMain(void* parameter) {
  auto* start = static_cast<WorkerStart*>(parameter);
  const HMODULE module = start->module;
  {
    std::shared_ptr<EventDelivery> self = std::move(start->delivery);
    delete start;
    const HRESULT init = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    self->RunWorker();
    self.reset();
    if (SUCCEEDED(init)) ::CoUninitialize();
  }
  ::FreeLibraryAndExitThread(module, 0);
}

void EventDelivery::RunWorker() {
  HANDLE handles[] = {stop_event_, wake_event_};
  while (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) Drain();
}

void EventDelivery::Wake() {
  if (stopped_) return;
  if (thread_ == Thread::kWorker) {
    ::SetEvent(wake_event_);
    return;
  }
  if (!wake_posted_.exchange(true) && !::PostMessageW(window_, kWakeMessage, 0, 0)) {
    wake_posted_ = false;
  }
}

void EventDelivery::Drain() {
  if (draining_) return;
  draining_ = true;
  while (!stopped_) {
    std::optional<Event> event = device_.TakeEvent(instance_);
    if (!event) break;
    sinks_->Fire(*event);
  }
  draining_ = false;
}

void EventDelivery::Stop() {
  if (stopped_.exchange(true)) return;
  if (thread_ == Thread::kWorker) {
    if (stop_event_ != nullptr) ::SetEvent(stop_event_);
    if (worker_ != nullptr && ::GetCurrentThreadId() != worker_id_) {
      ::WaitForSingleObject(worker_, INFINITE);
    }
    return;
  }
  if (window_ == nullptr) return;
  if (::GetCurrentThreadId() == window_thread_) {
    ::DestroyWindow(window_);
    ReleaseWindowClass();
  } else {
    // Only the window's own thread may destroy it.
    ::PostMessageW(window_, kDestroyMessage, 0, 0);
  }
  window_ = nullptr;
}

}  // namespace cash_changer_sim
