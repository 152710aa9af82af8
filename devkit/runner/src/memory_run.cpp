// The memory run's loop of steps and checkpoints.
#include "devkit_runner/memory_run.h"

#include <windows.h>

#include "devkit_runner/private_memory.h"

namespace devkit_runner {
namespace {

// Runs a plan's steps until the planned calls are made, and records committed private memory
// before, at checkpoints and after, with the elapsed seconds. Each step is told the calls made so
// far and returns how many it added.
double NowSeconds() {
  LARGE_INTEGER now = {};
  LARGE_INTEGER frequency = {};
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

MemoryRecord RunMemory(const MemoryRunPlan& plan) {
  MemoryRecord record;
  record.before = CommittedPrivateBytes();
  const double start = NowSeconds();
  const uint64_t every = plan.checkpoint_every;
  uint64_t next_checkpoint = every;
  while (record.calls < plan.calls) {
    const uint64_t made = plan.step(record.calls);
    // A step that adds nothing would leave record.calls unchanged and the loop endless.
    if (made == 0) break;
    record.calls += made;
    if (record.calls >= next_checkpoint || record.calls >= plan.calls) {
      // Runs before the reading, so memory it frees or takes shows in this checkpoint.
      if (plan.checkpoint) plan.checkpoint(record.calls);
      record.checkpoints.push_back({record.calls, CommittedPrivateBytes()});
      // With an interval of 0, the threshold rises by 1 and every step that makes calls gets a
      // checkpoint.
      next_checkpoint += every > 0 ? every : 1;
    }
  }
  record.seconds = NowSeconds() - start;
  record.after = CommittedPrivateBytes();
  return record;
}

}  // namespace devkit_runner
