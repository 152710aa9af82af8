// The leak check: many random calls (the argument fuzzer's calls, checked as it checks them) into
// the plugin DLL in our engine, against the fake control, with the engine letting each reply go
// once read. After a warm-up, the process's committed private memory must not grow by more than
// 1 MiB over the calls, the references the fake counts must stay as they were at every checkpoint,
// and once the plugin is destroyed every reference it took on the fake must be back.
//
// The bound: after the warm-up the heap holds what the largest calls need, and what is left is
// noise of a few pages (this machine: see the report's figures); 1 MiB over N calls catches any
// leak of more than 1 MiB / N per call: with the CI's 200,000 calls, 5.3 bytes per call on
// average, less than the smallest heap block, so a leak on every call is always caught, as is one
// of ~140 bytes on the calls of any one of the 26 methods.
//
// The check is shown to catch a leak: the same run beside a plugin that leaks 100 bytes on each of
// its calls (leaky_plugin.dll, called once per step) must be reported as over the bound, by at
// least the 100 bytes per call that leaked.
//
//   leak_test [--count N] [--seed S]     (N calls after the warm-up; default 200000)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "crash_report.h"
#include "delivery_checks.h"
#include "fuzz_session.h"
#include "private_memory.h"
#include "random_calls.h"
#include "random_source.h"
#include "run_options.h"
#include "run_record.h"
#include "trace_file.h"

namespace reliability {
namespace {

using torvane_test::CommittedPrivateBytes;

// The OLE automation runtime keeps freed BSTRs in a cache to hand out again (Wine's: up to six for
// each 16-byte size class below 64 KiB), which the random texts of these calls fill over hundreds
// of thousands of calls; the memory it holds would pass for the plugin's. With the cache off each
// BSTR is freed at once, and a BSTR the plugin forgets shows as growth.
void TurnOffBstrCache() {
  using SetOaNoCache = void(WINAPI*)();
  const HMODULE automation = ::GetModuleHandleW(L"oleaut32.dll");
  const auto turn_off = automation == nullptr ? nullptr
                                              : reinterpret_cast<SetOaNoCache>(reinterpret_cast<void*>(
                                                    ::GetProcAddress(automation, "SetOaNoCache")));
  ASSERT_NE(turn_off, nullptr) << "oleaut32.dll has no SetOaNoCache";
  turn_off();
}

constexpr uint64_t kDefaultCalls = 200000;
constexpr uint64_t kCheckEvery = 1000;
constexpr size_t kBound = 1 << 20;
constexpr size_t kLeakPerCall = 100;

// What the committed private memory did over a run.
struct Growth {
  uint64_t calls = 0;
  size_t before = 0;  // after the warm-up
  size_t after = 0;
  size_t lowest = 0;
  size_t highest = 0;
  std::vector<size_t> tenths;  // at each tenth of the calls

  long long bytes() const {
    return static_cast<long long>(after) - static_cast<long long>(before);
  }
  // The check: within the bound.
  bool Within(size_t bound) const { return bytes() <= static_cast<long long>(bound); }
};

std::string Kib(size_t bytes) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1fKiB", static_cast<double>(bytes) / 1024.0);
  return text;
}

void RecordGrowth(const Growth& growth, RunRecord& record) {
  record.Set("memory_before", Kib(growth.before));
  record.Set("memory_after", Kib(growth.after));
  record.Set("memory_lowest", Kib(growth.lowest));
  record.Set("memory_highest", Kib(growth.highest));
  char figure[64];
  std::snprintf(figure, sizeof(figure), "%lld", growth.bytes());
  record.Set("growth_bytes", figure);
  std::snprintf(figure, sizeof(figure), "%.3f",
                static_cast<double>(growth.bytes()) / static_cast<double>(std::max<uint64_t>(growth.calls, 1)));
  record.Set("growth_bytes_per_call", figure);
  record.Set("bound", Kib(kBound));
  std::string tenths;
  for (size_t sample : growth.tenths) tenths += (tenths.empty() ? "" : ",") + Kib(sample);
  record.Set("memory_tenths", tenths);
}

// Runs a warm-up and then `count` steps of random calls (and `besides` after each step), with the
// memory measured after the warm-up, at every checkpoint and at the end, and the fake's reference
// count checked at every checkpoint against what it was after the warm-up.
Growth RunCalls(RandomCalls& calls, FuzzSession& session, uint64_t count, RunRecord& record,
                const std::function<void()>& besides) {
  const uint64_t warm_up = std::max<uint64_t>(20000, count / 10);
  uint64_t step = 0;
  for (; step < warm_up; ++step) {
    CrashReport::SetCase(step);
    calls.Step(step);
    if (besides) besides();
    if ((step + 1) % kCheckEvery == 0) calls.Checkpoint(step);
  }
  calls.Checkpoint(step);
  const unsigned long references = session.control().ExternalRefCount();
  record.Set("references_during", std::to_string(references));
  Growth growth;
  growth.calls = count;
  growth.before = growth.lowest = growth.highest = CommittedPrivateBytes();
  for (uint64_t i = 0; i < count; ++i, ++step) {
    CrashReport::SetCase(step);
    calls.Step(step);
    if (besides) besides();
    if ((i + 1) % kCheckEvery == 0 || i + 1 == count) {
      calls.Checkpoint(step);
      const size_t now = CommittedPrivateBytes();
      growth.lowest = std::min(growth.lowest, now);
      growth.highest = std::max(growth.highest, now);
      if ((i + 1) % std::max<uint64_t>(count / 10, 1) == 0) growth.tenths.push_back(now);
      if (session.control().ExternalRefCount() != references) {
        record.Fail(step, "the fake's references went from " + std::to_string(references) + " to " +
                              std::to_string(session.control().ExternalRefCount()));
      }
    }
  }
  growth.after = CommittedPrivateBytes();
  record.SetCases(step);
  return growth;
}

TEST(LeakCheck, PluginMemoryAndReferencesStayBoundedOverManyCalls) {
  TurnOffBstrCache();
  const RunOptions options = ReadRunOptions(kDefaultCalls);
  RunRecord record("leak_check", options);
  Random random(options.seed);
  Growth growth;
  {
    TraceFile trace(L"reliability_leak_check.trace");
    WriteConsoleLine(trace.console(), "[reliability] leak_check seed=" + std::to_string(options.seed) +
                                          " calls=" + std::to_string(options.count));
    CrashReport crash("leak_check", options.seed, trace.console());
    FuzzSession session(trace);
    RandomCalls calls(random, session, trace, record, /*huge_strings=*/true);
    growth = RunCalls(calls, session, options.count, record, nullptr);
    RecordGrowth(growth, record);

    unsigned long references = 0;
    size_t sinks_left = 0;
    const std::string back = CheckReferencesBack(session, 0, &references, &sinks_left);
    if (!back.empty()) record.Fail(options.count, back);
    record.Set("references_after", std::to_string(references));
  }
  record.Report();
  EXPECT_TRUE(growth.Within(kBound))
      << "committed private memory grew by " << growth.bytes() << " bytes over " << growth.calls
      << " calls (bound " << kBound << ")";
}

TEST(LeakCheck, ReportsALeakOf100BytesPerCall) {
  TurnOffBstrCache();
  const RunOptions options = ReadRunOptions(kDefaultCalls);
  RunRecord record("leak_check_with_a_leaking_plugin", options);
  Random random(options.seed);
  Growth growth;
  {
    TraceFile trace(L"reliability_leak_check_leaking.trace");
    CrashReport crash("leak_check_with_a_leaking_plugin", options.seed, trace.console());
    FuzzSession session(trace);
    ASSERT_NE(session.engine().LoadPlugin(L"leaky_plugin.dll", "LeakyPluginRegisterWithRegistrar"),
              nullptr);
    const std::vector<uint8_t> leak_call = EncodeCall("leak", flutter::EncodableValue());
    const EngineDriverRef engine = session.engine().ref();
    RandomCalls calls(random, session, trace, record, /*huge_strings=*/true);
    growth = RunCalls(calls, session, options.count, record, [&] {
      const int64_t id = EngineDriverSendMessage(engine, "leak", leak_call.data(), leak_call.size());
      EngineDriverReleaseReply(engine, id);
    });
    RecordGrowth(growth, record);
  }
  record.Report();
  EXPECT_FALSE(growth.Within(kBound)) << "the check did not see a leak of 100 bytes per call";
  EXPECT_GE(growth.bytes(), static_cast<long long>(kLeakPerCall * growth.calls))
      << "the check saw less than what leaked";
}

}  // namespace
}  // namespace reliability
