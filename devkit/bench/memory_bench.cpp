// Memory after many calls: the round's calls as the steps of a memory run.
#include "memory_bench.h"

#include <devkit_runner/memory_run.h>

#include "bench_cases.h"
#include "method_bench.h"

namespace torvane_bench {

nlohmann::json MeasureMemory(engine_driver::AppEngine& engine, devkit_runner::TraceFile& traces,
                             long calls) {
  constexpr long kCheckpoints = 10;
  const std::vector<BenchCase>& round = BenchRound();
  SettleEvents(engine);
  traces.Empty();
  devkit_runner::MemoryRunPlan plan;
  plan.calls = static_cast<uint64_t>(calls);
  plan.checkpoint_every = static_cast<uint64_t>(calls / kCheckpoints);
  // One round a step, its events let through after it.
  plan.step = [&](uint64_t) {
    for (const BenchCase& bench_case : round) {
      engine.Call(bench_case.method, bench_case.arguments);
      RunSurfaceLines(bench_case);
    }
    SettleEvents(engine);
    return static_cast<uint64_t>(round.size());
  };
  // The trace file starts again, so that a long run leaves no huge file behind.
  plan.checkpoint = [&](uint64_t) { traces.Empty(); };
  const devkit_runner::MemoryRecord record = devkit_runner::RunMemory(plan);

  nlohmann::json checkpoints = nlohmann::json::array();
  for (const devkit_runner::MemoryReading& reading : record.checkpoints) {
    checkpoints.push_back({{"calls", static_cast<long>(reading.calls)}, {"bytes", reading.bytes}});
  }
  const double growth = static_cast<double>(record.after) - static_cast<double>(record.before);
  return {{"calls", static_cast<long>(record.calls)},
          {"seconds", record.seconds},
          {"bytesBefore", record.before},
          {"bytesAfter", record.after},
          {"growthBytes", growth},
          {"growthBytesPerCall", growth / static_cast<double>(record.calls)},
          {"checkpoints", checkpoints}};
}

}  // namespace torvane_bench
