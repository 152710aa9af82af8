// A memory run: calls made in a loop, step after step, with the process's committed private memory
// (private_memory.h) read before the first step, at checkpoints along the way and after the last
// step: what a long run of calls leaves behind. What a step calls, and what a checkpoint does
// before its reading (let events through, empty the trace file, check what the run has seen so
// far), is the caller's.
#ifndef DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_MEMORY_RUN_H_
#define DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_MEMORY_RUN_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace devkit_runner {

struct MemoryRunPlan {
  // How many calls the run makes at least: steps are made until this many are done (a step of
  // several calls may end past it).
  uint64_t calls = 0;
  // The calls from one checkpoint to the next: a checkpoint follows the step that reaches this
  // many calls more than the last one did (0: after every step), and the last step.
  uint64_t checkpoint_every = 0;
  // Makes the next calls, given how many are done so far, and returns how many it made; a step
  // that makes none ends the run.
  std::function<uint64_t(uint64_t done)> step;
  // What a checkpoint does before the memory is read, given the calls done; may be empty.
  std::function<void(uint64_t done)> checkpoint;
};

struct MemoryReading {
  uint64_t calls = 0;  // done when it was read
  size_t bytes = 0;
};

struct MemoryRecord {
  uint64_t calls = 0;  // done
  size_t before = 0;   // read before the first step
  size_t after = 0;    // read after the last checkpoint
  std::vector<MemoryReading> checkpoints;
  double seconds = 0;  // from the first reading until the last
};

MemoryRecord RunMemory(const MemoryRunPlan& plan);

}  // namespace devkit_runner

#endif  // DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_MEMORY_RUN_H_
