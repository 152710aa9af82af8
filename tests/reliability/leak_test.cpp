// The leak check: many random calls (the argument fuzzer's calls, checked as it checks them) into
// the plugin DLL in our engine, against the fake control, with the engine letting each reply go
// once read. The process's committed private memory is measured after a warm-up and every 1,000
// calls; the references the fake counts must stay as they were after the warm-up at every
// checkpoint, and once the plugin is destroyed every reference it took on the fake must be back
// and no event sink of its left advised.
//
// What is compared: the heap's committed pages swing by a megabyte or two from one checkpoint to
// the next (the calls' largest strings are 1 MiB and more, and the heap keeps some of what it
// grew for them), so single readings are compared with a margin, not exactly. The check takes the
// lowest reading of the first tenth of the checkpoints and the lowest of the last tenth: what the
// plugin keeps for good raises every reading, the lowest ones too, while a swing raises only some.
// The growth from the one floor to the other must stay within 1 MiB: with the CI's 200,000 calls
// that is about 6.5 bytes for each of the ~160,000 calls between the two tenths, less than the
// smallest heap block, so a leak on every call is always caught, as is one of ~200 bytes on the
// calls of any one of the 26 methods the fuzzers call.
//
// The check is shown to catch a leak: the same run beside a plugin that leaks 100 bytes on each of
// its calls (leaky_plugin.dll, called once per step) must be reported as over the bound, by at
// least the 100 bytes per call that leaked between the two tenths.
//
//   leak_test [--count N] [--seed S]     (N calls after the warm-up; default 200000)
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "crash_report.h"
#include "delivery_checks.h"
#include "fuzz_session.h"
#include "private_memory.h"
#include "random_calls.h"
#include "random.h"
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
  std::vector<size_t> readings;  // at each checkpoint after the warm-up, the last one at the end

  // How many readings make a tenth (one at least), and the calls between the end of the first tenth
  // and the start of the last: what any leak had to build up over between the two floors.
  size_t tenth() const { return std::max<size_t>(readings.size() / 10, 1); }
  uint64_t calls_between_tenths() const {
    if (readings.size() < 2 * tenth() + 1) return 0;
    return calls * (readings.size() - 2 * tenth()) / readings.size();
  }
  size_t lowest(size_t from, size_t to) const {
    size_t low = SIZE_MAX;
    for (size_t i = from; i < to && i < readings.size(); ++i) low = std::min(low, readings[i]);
    return low == SIZE_MAX ? 0 : low;
  }
  size_t first_floor() const { return lowest(0, tenth()); }
  size_t last_floor() const {
    return lowest(readings.size() - std::min(tenth(), readings.size()), readings.size());
  }
  size_t highest() const {
    return readings.empty() ? 0 : *std::max_element(readings.begin(), readings.end());
  }

  // The growth from the first floor to the last.
  long long bytes() const {
    return static_cast<long long>(last_floor()) - static_cast<long long>(first_floor());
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
  record.Set("memory_first_floor", Kib(growth.first_floor()));
  record.Set("memory_last_floor", Kib(growth.last_floor()));
  record.Set("memory_highest", Kib(growth.highest()));
  char figure[64];
  std::snprintf(figure, sizeof(figure), "%lld", growth.bytes());
  record.Set("growth_bytes", figure);
  std::snprintf(figure, sizeof(figure), "%.3f",
                static_cast<double>(growth.bytes()) /
                    static_cast<double>(std::max<uint64_t>(growth.calls_between_tenths(), 1)));
  record.Set("growth_bytes_per_call", figure);
  record.Set("bound", Kib(kBound));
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
  growth.before = CommittedPrivateBytes();
  for (uint64_t i = 0; i < count; ++i, ++step) {
    CrashReport::SetCase(step);
    calls.Step(step);
    if (besides) besides();
    if ((i + 1) % kCheckEvery == 0 || i + 1 == count) {
      calls.Checkpoint(step);
      growth.readings.push_back(CommittedPrivateBytes());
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

// One leak-check run named `run`: the random calls, and with `leaking_plugin` the leaking plugin
// loaded into the same engine and called once after each step; then the references checked.
Growth RunLeakCheck(const std::string& run, const std::wstring& trace_path, bool leaking_plugin) {
  TurnOffBstrCache();
  const run_support::RunOptions options = run_support::ReadRunOptions(kDefaultCalls);
  RunRecord record(run, options);
  run_support::Random random(options.seed);
  Growth growth;
  {
    run_support::TraceFile trace(trace_path);
    run_support::WriteConsoleLine(trace.console(), "[reliability] " + run +
                                                       " seed=" + std::to_string(options.seed) +
                                                       " calls=" + std::to_string(options.count));
    CrashReport crash(run.c_str(), options.seed, trace.console());
    FuzzSession session(trace);
    std::function<void()> besides;
    const std::vector<uint8_t> leak_call = EncodeCall("leak", flutter::EncodableValue());
    if (leaking_plugin) {
      if (session.engine().LoadPlugin(L"leaky_plugin.dll", "LeakyPluginRegisterWithRegistrar") ==
          nullptr) {
        record.Fail(0, "leaky_plugin.dll did not load");
      }
      const EngineDriverRef engine = session.engine().ref();
      besides = [engine, &leak_call] {
        const int64_t id = EngineDriverSendMessage(engine, "leak", leak_call.data(), leak_call.size());
        EngineDriverReleaseReply(engine, id);
      };
    }
    RandomCalls calls(random, session, trace, record, /*huge_strings=*/true,
                      /*refused_unadvise=*/false);
    growth = RunCalls(calls, session, options.count, record, besides);
    RecordGrowth(growth, record);
    RecordReferencesBack(session, 0, options.count, record, /*refused_unadvise=*/false);
  }
  record.Report();
  return growth;
}

TEST(LeakCheck, PluginMemoryAndReferencesStayBoundedOverManyCalls) {
  const Growth growth = RunLeakCheck("leak_check", L"reliability_leak_check.trace", false);
  EXPECT_TRUE(growth.Within(kBound))
      << "the floor of the committed private memory grew by " << growth.bytes() << " bytes over "
      << growth.calls_between_tenths() << " calls (bound " << kBound << ")";
}

TEST(LeakCheck, ReportsALeakOf100BytesPerCall) {
  const Growth growth = RunLeakCheck("leak_check_with_a_leaking_plugin",
                                     L"reliability_leak_check_leaking.trace", true);
  EXPECT_FALSE(growth.Within(kBound)) << "the check did not see a leak of 100 bytes per call";
  EXPECT_GE(growth.bytes(), static_cast<long long>(kLeakPerCall * growth.calls_between_tenths()))
      << "the check saw less than what leaked";
}

}  // namespace
}  // namespace reliability
