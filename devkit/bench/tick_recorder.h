// A timer on the platform thread, as an app's animation or frame clock runs one: SetTimer on a
// message-only window of the benchmark's own, every `period` milliseconds, and the times at which
// the thread's message loop dispatched its WM_TIMERs. While a call holds the platform thread no
// tick is dispatched, so the longest gap between two ticks is the longest the app's window went
// without a turn of its loop.
#ifndef DEVKIT_BENCH_TICK_RECORDER_H_
#define DEVKIT_BENCH_TICK_RECORDER_H_

#include <windows.h>

#include <cstddef>
#include <vector>

namespace torvane_bench {

class TickRecorder {
 public:
  // Starts the timer on the calling thread; ticks are recorded when that thread pumps.
  explicit TickRecorder(UINT period_ms);
  ~TickRecorder();
  TickRecorder(const TickRecorder&) = delete;
  TickRecorder& operator=(const TickRecorder&) = delete;

  // Whether the window and the timer exist.
  bool running() const { return timer_ != 0; }

  // Forgets the ticks recorded so far.
  void Clear() { ticks_us_.clear(); }
  size_t count() const { return ticks_us_.size(); }
  // The longest time between two consecutive ticks (microseconds); 0 with fewer than two.
  double LongestGapMicroseconds() const;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  HWND window_ = nullptr;
  UINT_PTR timer_ = 0;
  std::vector<double> ticks_us_;
};

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_TICK_RECORDER_H_
