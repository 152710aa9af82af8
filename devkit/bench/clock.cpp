// The steady clock and the figures of a set of timings.
#include "clock.h"

#include <windows.h>

#include <algorithm>
#include <numeric>

namespace torvane_bench {

double NowMicroseconds() {
  // The counter's frequency is fixed while the system runs, so it is read once. At 10,000,000
  // ticks a second this is 10, and 25 ticks make 2.5 microseconds.
  static const double ticks_per_us = [] {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e6;
  }();
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / ticks_per_us;
}

Figures Summarize(std::vector<double> samples_us) {
  Figures figures;
  figures.count = samples_us.size();
  // No samples leaves every figure at zero and keeps the indexing and divisions below from meeting
  // n = 0.
  if (samples_us.empty()) return figures;
  std::sort(samples_us.begin(), samples_us.end());
  const size_t n = samples_us.size();
  figures.median_us = n % 2 == 1 ? samples_us[n / 2]
                                 : (samples_us[n / 2 - 1] + samples_us[n / 2]) / 2;
  // With 200 samples this is index 198; with 3 it is index 2, the largest.
  figures.p99_us = samples_us[std::min(n - 1, (n * 99) / 100)];
  const double total = std::accumulate(samples_us.begin(), samples_us.end(), 0.0);
  figures.mean_us = total / static_cast<double>(n);
  figures.calls_per_second = total > 0 ? static_cast<double>(n) * 1e6 / total : 0;
  return figures;
}

}  // namespace torvane_bench
