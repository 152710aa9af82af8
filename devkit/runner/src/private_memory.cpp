// The address space walked for its committed private pages.
#include "devkit_runner/private_memory.h"

#include <windows.h>

#include <cstdint>

namespace devkit_runner {

// Walks the address space region by region with VirtualQuery and sums the regions that are both
// committed and private, which leaves out mapped files and loaded images. MemoryPeak takes the
// same reading and remembers the largest.
size_t CommittedPrivateBytes() {
  SYSTEM_INFO system = {};
  ::GetSystemInfo(&system);
  auto address = reinterpret_cast<uintptr_t>(system.lpMinimumApplicationAddress);
  const auto end = reinterpret_cast<uintptr_t>(system.lpMaximumApplicationAddress);
  size_t total = 0;
  while (address < end) {
    MEMORY_BASIC_INFORMATION region = {};
    if (::VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof(region)) == 0) {
      break;
    }
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
    const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    // Without progress, for example when the sum wraps around, the walk would never end.
    if (next <= address) break;
    address = next;
  }
  return total;
}

// Returns the current reading, not the peak; a high between two calls goes unnoticed.
size_t MemoryPeak::Read() {
  const size_t memory = CommittedPrivateBytes();
  if (memory > peak_) peak_ = memory;
  return memory;
}

}  // namespace devkit_runner
