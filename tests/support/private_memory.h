// The process's committed private memory, as a leak check measures it: every page of the address
// space that is committed (MEM_COMMIT) and private to the process (MEM_PRIVATE), found by walking
// the address space with VirtualQuery. This counts the heaps, stacks and VirtualAlloc blocks and
// leaves out mapped images and files. (Under Wine 8 GetProcessMemoryInfo's PrivateUsage reads 0,
// so the walk is the one measure that works there as on Windows.)
#ifndef TORVANE_TESTS_SUPPORT_PRIVATE_MEMORY_H_
#define TORVANE_TESTS_SUPPORT_PRIVATE_MEMORY_H_

#include <cstddef>

namespace torvane_test {

size_t CommittedPrivateBytes();

}  // namespace torvane_test

#endif  // TORVANE_TESTS_SUPPORT_PRIVATE_MEMORY_H_
