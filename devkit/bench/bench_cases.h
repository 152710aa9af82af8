// The calls the benchmark makes, one round after another: each method with its arguments, the
// member calls it makes on the control (as a script for DirectControl, checked against the
// simulator's call counts before anything is timed), and the control-surface lines that keep the
// device in the same state round after round (run untimed after the call). The round covers every
// method group; each method's state when it is called is the same in every round.
#ifndef DEVKIT_BENCH_BENCH_CASES_H_
#define DEVKIT_BENCH_BENCH_CASES_H_

#include <flutter/encodable_value.h>

#include <string>
#include <vector>

namespace torvane_bench {

struct BenchCase {
  std::string group;   // the method group, as the plugin's method table groups them
  std::string method;  // the method name on the channel
  flutter::EncodableValue arguments;
  std::string control_script;         // see direct_control.h
  std::vector<std::string> surface;   // untimed control-surface lines after the call
};

// One round, in order. The device is opened, claimed and enabled, with the events listener set,
// before the first round.
const std::vector<BenchCase>& BenchRound();

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_BENCH_CASES_H_
