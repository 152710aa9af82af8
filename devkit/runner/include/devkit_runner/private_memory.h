// The process's committed private memory, as the memory runs and the tests that check memory read
// it: every page of the address space that is committed (MEM_COMMIT) and private to the process
// (MEM_PRIVATE), found by walking the address space with VirtualQuery. This counts the heaps,
// stacks and VirtualAlloc blocks and leaves out mapped images and files. (Under Wine 8
// GetProcessMemoryInfo's PrivateUsage reads 0, so the walk is the one measure that works there as
// on Windows.)
#ifndef DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_PRIVATE_MEMORY_H_
#define DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_PRIVATE_MEMORY_H_

#include <cstddef>

namespace devkit_runner {

size_t CommittedPrivateBytes();

// The highest of the readings taken while a run goes on, `start` (a reading before it, or 0) when
// none is higher.
class MemoryPeak {
 public:
  explicit MemoryPeak(size_t start = 0) : peak_(start) {}

  // Reads the memory now; returns the reading.
  size_t Read();

  size_t peak() const { return peak_; }

 private:
  size_t peak_;
};

}  // namespace devkit_runner

#endif  // DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_PRIVATE_MEMORY_H_
