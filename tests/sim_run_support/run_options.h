// RunOptions: what a test program of tests/faults or tests/load takes on its command line beyond
// GoogleTest's flags: "--count N" (its size: rounds, events, seconds or steps, as the program
// says) and "--seed S" (the seed of a run, to replay it). Without --seed a run takes a fresh
// seed, which its figures line prints.
#ifndef TORVANE_TESTS_SIM_RUN_SUPPORT_RUN_OPTIONS_H_
#define TORVANE_TESTS_SIM_RUN_SUPPORT_RUN_OPTIONS_H_

#include <cstdint>

namespace sim_run {

struct RunOptions {
  uint64_t count = 0;
  uint64_t seed = 0;
};

// The options of this process's command line; `default_count` when it names no count. A value
// that is not a whole number fails the current test and leaves the default.
RunOptions ReadRunOptions(uint64_t default_count);

}  // namespace sim_run

#endif  // TORVANE_TESTS_SIM_RUN_SUPPORT_RUN_OPTIONS_H_
