// RunOptions: what a seeded test program's command line asks for beyond GoogleTest's own flags:
// "--count N" (its size: calls, messages, rounds, events, seconds or steps, as the program says;
// "--count=N" also) and "--seed S" (the seed of a run, to replay it). Without --seed a run takes a
// fresh seed, which its figures line prints.
#ifndef TORVANE_TESTS_RUN_SUPPORT_RUN_OPTIONS_H_
#define TORVANE_TESTS_RUN_SUPPORT_RUN_OPTIONS_H_

#include <cstdint>

namespace run_support {

struct RunOptions {
  uint64_t count = 0;
  uint64_t seed = 0;
  bool seed_given = false;
};

// The options of this process's command line; `default_count` when it names no count. A value that
// is not a whole number fails the current test and leaves the default.
RunOptions ReadRunOptions(uint64_t default_count);

}  // namespace run_support

#endif  // TORVANE_TESTS_RUN_SUPPORT_RUN_OPTIONS_H_
