// The message-only window and the worker thread that fire a control instance's events.
#include "com/event_delivery.h"

#include <objbase.h>

#include <new>
#include <utility>

#include "com/message_window.h"
#include "com/module.h"

namespace cash_changer_sim {
namespace {

// Moves events from the device's queue to an instance's sinks on one chosen thread. Wake fires
// nothing itself: it posts to the instance's window or signals the worker, and Drain then takes
// events on the receiving thread until the device gives none. Stop sets a flag that ends a drain
// between two events and turns later wake-ups into no-ops.
constexpr wchar_t kWindowClass[] = L"TorvaneCashChangerSimEvents";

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
  // The delivery must be owned by a shared_ptr before either start method runs, because both call
  // shared_from_this().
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
  // The window keeps the delivery alive until it is destroyed.
  return window_.Make(kWindowClass, shared_from_this());
}

void FireWakenEventsOfThisThread() {
  // A burst fires for as long as it runs, in its delivery's own turns: never here.
  if (TheDevice().Burst().running) return;
  const DWORD here = ::GetCurrentThreadId();
  // Bounded: a sink that keeps causing events cannot hold the thread here.
  for (int round = 0; round < 64; ++round) {
    // An event fired in this round may wake a window already passed, so the windows are walked
    // again until a round dispatches nothing.
    bool dispatched = false;
    for (HWND window = ::FindWindowExW(HWND_MESSAGE, nullptr, kWindowClass, nullptr);
         window != nullptr; window = ::FindWindowExW(HWND_MESSAGE, window, kWindowClass, nullptr)) {
      if (::GetWindowThreadProcessId(window, nullptr) != here) continue;
      MSG message;
      while (::PeekMessageW(&message, window, 0, 0, PM_REMOVE)) {
        ::DispatchMessageW(&message);
        dispatched = true;
      }
    }
    if (!dispatched) return;
  }
}

void EventDelivery::OnWindowWake() {
  // Cleared before draining: otherwise a wake-up arriving after the last TakeEvent but before the
  // clearing would post nothing, and its event would stay queued.
  wake_posted_ = false;
  Drain();
}

bool EventDelivery::StartWorker() {
  // The wake event resets itself, so several wake-ups may merge into one drain; the stop event
  // stays set once signalled.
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
    // The worker's share is dropped while COM is still initialised, and inside this block because
    // FreeLibraryAndExitThread does not return to run destructors.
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
  // Stop comes first because the wait reports the lowest signalled index, so it wins over a
  // pending wake-up.
  HANDLE handles[] = {stop_event_, wake_event_};
  while (::WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) Drain();
}

void EventDelivery::Wake() {
  if (stopped_) return;
  if (thread_ == Thread::kWorker) {
    ::SetEvent(wake_event_);
    return;
  }
  // While one message is pending no second is posted; a failed post clears the flag so that a
  // later Wake can try again.
  if (!wake_posted_.exchange(true) && !window_.PostWake()) {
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
    // A sink can bring about Stop from inside an event on the worker, where waiting for its own
    // thread would never end.
    if (worker_ != nullptr && ::GetCurrentThreadId() != worker_id_) {
      ::WaitForSingleObject(worker_, INFINITE);
    }
    return;
  }
  window_.Destroy();
}

}  // namespace cash_changer_sim
