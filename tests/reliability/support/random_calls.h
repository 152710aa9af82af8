// RandomCalls: the step that the argument fuzzer and the leak check repeat — now and then a random
// change to how the fake control answers (or an event it fires), then one random call of one of
// the plugin's methods (or another name) with random arguments, checked with CheckCallDelivery —
// and the checkpoint between stretches of steps: pump the platform thread, check the events the
// plugin sent, forget what the engine, the fake and the trace file hold of the stretch.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_RANDOM_CALLS_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_RANDOM_CALLS_H_

#include <cstdint>

#include "control_script.h"
#include "devkit_runner/trace_file.h"
#include "fuzz_session.h"
#include "random.h"
#include "run_record.h"
#include "value_generator.h"

namespace reliability {

class RandomCalls {
 public:
  // Calls engine 0 of `session`. With `huge_strings`, a string is now and then 1 MiB or more;
  // `refused_unadvise` is the ControlScripter's.
  RandomCalls(run_support::Random& random, FuzzSession& session, devkit_runner::TraceFile& trace,
              RunRecord& record, bool huge_strings, bool refused_unadvise = true);

  // One step; failures go to the record under `index`.
  void Step(uint64_t index);

  // The checkpoint after step `index`.
  void Checkpoint(uint64_t index);

  uint64_t events_sent() const { return events_sent_; }
  uint64_t events_fired() const { return events_fired_; }

 private:
  void CountReply(const Delivery& delivery);

  ValueGenerator values_;
  ControlScripter scripter_;
  FuzzSession& session_;
  devkit_runner::TraceFile& trace_;
  RunRecord& record_;
  uint64_t events_sent_ = 0;
  uint64_t events_fired_ = 0;
};

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_RANDOM_CALLS_H_
