// The platform thread's timer and its ticks.
#include "tick_recorder.h"

#include <algorithm>

#include "clock.h"

namespace torvane_bench {
namespace {

// Records when the thread's message loop dispatches a timer's messages. The constructor makes a
// message-only window, ties it to the object and starts the timer; WindowProc then finds the
// object through the window and appends the time, which LongestGapMicroseconds later compares.
// Window and timer belong to the creating thread, so the object must be destroyed there too.
constexpr wchar_t kWindowClass[] = L"TorvaneBenchTicks";
constexpr UINT_PTR kTimerId = 1;

}  // namespace

TickRecorder::TickRecorder(UINT period_ms) {
  // Registered once per process, since a second registration of the same class name would fail.
  static const ATOM registered = [] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof(window_class);
    window_class.lpfnWndProc = &TickRecorder::WindowProc;
    window_class.hInstance = ::GetModuleHandleW(nullptr);
    window_class.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&window_class);
  }();
  // Leaving early keeps timer_ at 0, which running() reports as false.
  if (registered == 0) return;
  window_ = ::CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              ::GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) return;
  ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  timer_ = ::SetTimer(window_, kTimerId, period_ms, nullptr);
}

TickRecorder::~TickRecorder() {
  if (timer_ != 0) ::KillTimer(window_, kTimerId);
  if (window_ != nullptr) ::DestroyWindow(window_);
}

double TickRecorder::LongestGapMicroseconds() const {
  double longest = 0;
  // Ticks at 0, 16000 and 50000 give gaps of 16000 and 34000, so 34000 is returned.
  for (size_t i = 1; i < ticks_us_.size(); ++i) {
    longest = std::max(longest, ticks_us_[i] - ticks_us_[i - 1]);
  }
  return longest;
}

LRESULT CALLBACK TickRecorder::WindowProc(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam) {
  if (message == WM_TIMER && wparam == kTimerId) {
    auto* recorder =
        reinterpret_cast<TickRecorder*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (recorder != nullptr) recorder->ticks_us_.push_back(NowMicroseconds());
    return 0;
  }
  return ::DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace torvane_bench
