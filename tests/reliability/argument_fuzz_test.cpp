// The seeded fuzzer of call arguments: random calls through the binary channel into the plugin DLL
// in our engine, against the scriptable fake control. Each call is one of the 26 methods the
// fuzzers call (plugin_methods.h), or a near miss, or junk, with arguments of every codec kind,
// nested, long, not UTF-8; now and then the fake answers with other OPOS results, fails at the COM
// level, or fires an event. Every call must get exactly one well-formed reply of a form its method
// gives, and afterwards the plugin must still answer and give back every reference it took on the
// control.
//
//   argument_fuzz_test [--count N] [--seed S]     (N calls; default 20000; S replays a run)
#include <gtest/gtest.h>

#include "crash_report.h"
#include "delivery_checks.h"
#include "fuzz_session.h"
#include "random_calls.h"
#include "random.h"
#include "run_options.h"
#include "run_record.h"
#include "trace_file.h"

namespace reliability {
namespace {

constexpr uint64_t kDefaultCalls = 20000;
constexpr uint64_t kCheckEvery = 1000;

TEST(ArgumentFuzz, EveryCallGetsOneReplyOfItsFormAndThePluginKeepsAnswering) {
  const run_support::RunOptions options = run_support::ReadRunOptions(kDefaultCalls);
  RunRecord record("argument_fuzz", options);
  record.SetCases(options.count);
  run_support::Random random(options.seed);
  {
    run_support::TraceFile trace(L"reliability_argument_fuzz.trace");
    run_support::WriteConsoleLine(
        trace.console(), "[reliability] argument_fuzz seed=" + std::to_string(options.seed) +
                             " calls=" + std::to_string(options.count));
    CrashReport crash("argument_fuzz", options.seed, trace.console());
    FuzzSession session(trace);
    RandomCalls calls(random, session, trace, record, /*huge_strings=*/true);
    for (uint64_t i = 0; i < options.count; ++i) {
      CrashReport::SetCase(i);
      calls.Step(i);
      if ((i + 1) % kCheckEvery == 0 || i + 1 == options.count) calls.Checkpoint(i);
    }
    record.Count("events_sent", calls.events_sent());
    // Each event the control fired reaches the app once at most (a listener may be detached).
    if (calls.events_sent() > calls.events_fired()) {
      record.Fail(options.count, std::to_string(calls.events_sent()) + " events sent for " +
                                     std::to_string(calls.events_fired()) +
                                     " fired: an event reached the app more than once");
    }

    const std::string answers = CheckStillAnswers(session, 0);
    if (!answers.empty()) record.Fail(options.count, answers);
    RecordReferencesBack(session, 0, options.count, record);
  }
  record.Report();
}

}  // namespace
}  // namespace reliability
