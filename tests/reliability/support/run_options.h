// RunOptions: what a reliability test program's command line asks for beyond GoogleTest's own
// flags: "--count N" (how many calls or messages; "--count=N" also) and "--seed S" (the seed of
// the run, to replay one). Without --seed a run takes a new seed, which it prints.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_RUN_OPTIONS_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_RUN_OPTIONS_H_

#include <cstdint>

namespace reliability {

struct RunOptions {
  uint64_t count = 0;
  uint64_t seed = 0;
  bool seed_given = false;
};

// The options of this process's command line; `default_count` when it names no count. A value that
// is not a whole number fails the current test and leaves the default.
RunOptions ReadRunOptions(uint64_t default_count);

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_RUN_OPTIONS_H_
