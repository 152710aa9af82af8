// Time for the benchmark: a steady clock in microseconds, and the figures of a set of timings
// (median, 99th percentile, mean, calls per second).
#ifndef DEVKIT_BENCH_CLOCK_H_
#define DEVKIT_BENCH_CLOCK_H_

#include <cstddef>
#include <vector>

namespace torvane_bench {

// Microseconds since an arbitrary start (QueryPerformanceCounter).
double NowMicroseconds();

struct Figures {
  size_t count = 0;
  double median_us = 0;
  double p99_us = 0;
  double mean_us = 0;
  double calls_per_second = 0;  // count over the summed times
};

Figures Summarize(std::vector<double> samples_us);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_CLOCK_H_
