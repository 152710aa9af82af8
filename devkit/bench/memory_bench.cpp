// Memory after many calls.
#include "memory_bench.h"

#include <private_memory.h>

#include "bench_cases.h"
#include "clock.h"
#include "method_bench.h"

namespace torvane_bench {

// Runs whole rounds of the bench cases until at least `calls` calls are done, and samples the
// committed private bytes at checkpoints on the way. Events are settled and the trace file rewound
// before the first sample, so that pending work from before is not measured. The limit is tested
// between rounds only: a round of 30 cases with `calls` at 100 makes 120 calls.
nlohmann::json MeasureMemory(engine_driver::AppEngine& engine, TraceFile& traces, long calls) {
  constexpr int kCheckpoints = 10;
  const std::vector<BenchCase>& round = BenchRound();
  nlohmann::json checkpoints = nlohmann::json::array();
  SettleEvents(engine);
  traces.Rewind();
  const size_t first = torvane_test::CommittedPrivateBytes();
  const double start = NowMicroseconds();
  long done = 0;
  long next_checkpoint = calls / kCheckpoints;
  while (done < calls) {
    for (const BenchCase& bench_case : round) {
      engine.Call(bench_case.method, bench_case.arguments);
      RunSurfaceLines(bench_case);
      ++done;
    }
    SettleEvents(engine);
    if (done >= next_checkpoint || done >= calls) {
      // The trace file starts again, so that a long run leaves no huge file behind.
      traces.Rewind();
      checkpoints.push_back({{"calls", done}, {"bytes", torvane_test::CommittedPrivateBytes()}});
      // Moves on by one step per sample: 1000 calls give a step of 100; 5 calls would give 0, so 1
      // is used.
      next_checkpoint += calls / kCheckpoints > 0 ? calls / kCheckpoints : 1;
    }
  }
  const double seconds = (NowMicroseconds() - start) / 1e6;
  const size_t last = torvane_test::CommittedPrivateBytes();
  // Growth is subtracted as doubles, since a fall in memory would wrap round in size_t.
  return {{"calls", done},
          {"seconds", seconds},
          {"bytesBefore", first},
          {"bytesAfter", last},
          {"growthBytes", static_cast<double>(last) - static_cast<double>(first)},
          {"growthBytesPerCall",
           (static_cast<double>(last) - static_cast<double>(first)) / static_cast<double>(done)},
          {"checkpoints", checkpoints}};
}

}  // namespace torvane_bench
