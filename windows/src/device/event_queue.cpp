#include "device/event_queue.h"

#include <utility>
#include <vector>

#include "trace/trace.h"

// The module (DLL) that this code is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace torvane {
namespace {

constexpr wchar_t kWindowClassName[] = L"TorvaneEventQueueWindow";
constexpr UINT kWakeMessage = WM_APP + 1;
// The most events one wake-up delivers: enough that the wake-up itself is a small share of the
// delivery, few enough that the platform thread is held for a couple of milliseconds at most.
constexpr size_t kBatch = 512;

HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

// The window class, registered with this module's instance on first use and unregistered when
// the module unloads.
class WindowClass {
 public:
  ~WindowClass() {
    if (registered_) ::UnregisterClassW(kWindowClassName, ModuleInstance());
  }

  bool Register(WNDPROC procedure) {
    std::lock_guard<std::mutex> lock(lock_);
    if (!registered_) {
      WNDCLASSEXW window_class = {};
      window_class.cbSize = sizeof(window_class);
      window_class.lpfnWndProc = procedure;
      window_class.hInstance = ModuleInstance();
      window_class.lpszClassName = kWindowClassName;
      registered_ = ::RegisterClassExW(&window_class) != 0;
    }
    return registered_;
  }

 private:
  std::mutex lock_;
  bool registered_ = false;
};

WindowClass window_class;

}  // namespace

EventQueue::EventQueue(Delivery deliver, DropReport report)
    : deliver_(std::move(deliver)), report_(std::move(report)) {
  if (!window_class.Register(&EventQueue::WindowProc)) {
    Trace("EventQueue RegisterClassExW failed: ", static_cast<long>(::GetLastError()));
    return;
  }
  window_ = ::CreateWindowExW(0, kWindowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ModuleInstance(), nullptr);
  if (window_ == nullptr) {
    Trace("EventQueue CreateWindowExW failed: ", static_cast<long>(::GetLastError()));
    return;
  }
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

EventQueue::~EventQueue() {
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
}

void EventQueue::Post(const DeviceEvent& event) {
  // Without its window (its creation failed, and was traced) nothing could ever be delivered.
  if (window_ == nullptr) {
    Trace("EventQueue has no window, event dropped");
    return;
  }
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (dropping_ || queue_.size() >= kCapacity) {
      dropping_ = true;
      ++dropped_;
      if (event.kind == DeviceEvent::Kind::kData) data_event_dropped_ = true;
    } else {
      queue_.push_back({event, generation_});
    }
    wake = !wake_posted_;
    wake_posted_ = true;
  }
  if (wake) Wake();
}

void EventQueue::Wake() {
  if (!::PostMessageW(window_, kWakeMessage, 0, 0)) {
    Trace("EventQueue PostMessageW failed: ", static_cast<long>(::GetLastError()));
    std::lock_guard<std::mutex> lock(lock_);
    wake_posted_ = false;
  }
}

void EventQueue::Invalidate() {
  std::lock_guard<std::mutex> lock(lock_);
  ++generation_;
  queue_.clear();
  dropping_ = false;
  dropped_ = 0;
  data_event_dropped_ = false;
}

bool EventQueue::HasPending() {
  // Post drops what it cannot deliver: better at once than lost.
  if (window_ == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (!queue_.empty()) return true;
  }
  return in_delivery_ > 0;
}

void EventQueue::Drain() {
  // A batch at a time: a thread that keeps firing must not hold the platform thread here. What is
  // left gets a wake-up of its own, after the messages already waiting.
  std::vector<Entry> batch;
  batch.reserve(kBatch);
  {
    std::lock_guard<std::mutex> lock(lock_);
    while (batch.size() < kBatch && !queue_.empty()) {
      batch.push_back(queue_.front());
      queue_.pop_front();
    }
  }
  in_delivery_ += batch.size();
  for (const Entry& entry : batch) {
    // generation_ changes only on this thread (Invalidate), so it is read here without the lock;
    // a delivery that removed the listener stops the rest of the batch.
    if (entry.generation == generation_) deliver_(entry.event);
    --in_delivery_;
  }
  bool more = false;
  size_t dropped = 0;
  bool data_event_dropped = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    more = !queue_.empty();
    wake_posted_ = more;
    if (dropping_ && queue_.size() <= kResumeLevel) {
      dropping_ = false;
      dropped = std::exchange(dropped_, 0);
      data_event_dropped = std::exchange(data_event_dropped_, false);
    }
  }
  if (dropped > 0 && report_) report_(dropped, data_event_dropped);
  if (more) Wake();
}

LRESULT CALLBACK EventQueue::WindowProc(HWND window, UINT message, WPARAM wparam,
                                        LPARAM lparam) {
  if (message == kWakeMessage) {
    auto* queue = reinterpret_cast<EventQueue*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (queue != nullptr) queue->Drain();
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace torvane
