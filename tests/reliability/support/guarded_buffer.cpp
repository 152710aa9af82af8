/*
 * Reserves one block of pages, closes the first and last to access, and copies each message
 * against one of those borders. Place remembers the latest message, which DistanceOutside measures
 * from, so a fault has to be interpreted before the next Place.
 */
#include "guarded_buffer.h"

#include <windows.h>

#include <cstring>
#include <stdexcept>

namespace reliability {

GuardedBuffer::GuardedBuffer(size_t capacity) {
  SYSTEM_INFO system = {};
  ::GetSystemInfo(&system);
  page_ = system.dwPageSize;
  // Rounds up to whole pages: with 4096-byte pages, 5000 gives 8192. A capacity of 0 still gets
  // one page.
  committed_ = (capacity + page_ - 1) / page_ * page_;
  if (committed_ == 0) committed_ = page_;
  base_ = static_cast<uint8_t*>(
      ::VirtualAlloc(nullptr, committed_ + 2 * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  if (base_ == nullptr) throw std::runtime_error("VirtualAlloc failed");
  DWORD old = 0;
  if (!::VirtualProtect(base_, page_, PAGE_NOACCESS, &old) ||
      !::VirtualProtect(base_ + page_ + committed_, page_, PAGE_NOACCESS, &old)) {
    throw std::runtime_error("VirtualProtect failed");
  }
}

GuardedBuffer::~GuardedBuffer() {
  if (base_ != nullptr) ::VirtualFree(base_, 0, MEM_RELEASE);
}

const uint8_t* GuardedBuffer::Place(const std::vector<uint8_t>& bytes, Edge edge) {
  if (bytes.size() > committed_) return nullptr;
  uint8_t* start = base_ + page_;
  // 100 bytes in one 4096-byte page start at offset 3996.
  if (edge == Edge::kEnd) start += committed_ - bytes.size();
  if (!bytes.empty()) std::memcpy(start, bytes.data(), bytes.size());
  placed_ = start;
  placed_size_ = bytes.size();
  return start;
}

bool GuardedBuffer::IsGuard(const void* address) const {
  const auto* at = static_cast<const uint8_t*>(address);
  return (at >= base_ && at < base_ + page_) ||
         (at >= base_ + page_ + committed_ && at < base_ + 2 * page_ + committed_);
}

long long GuardedBuffer::DistanceOutside(const void* address) const {
  const auto* at = static_cast<const uint8_t*>(address);
  if (at < placed_) return -static_cast<long long>(placed_ - at);
  // The first byte past the end gives 1, and the byte just before the start gives -1.
  return static_cast<long long>(at - (placed_ + placed_size_)) + 1;
}

}  // namespace reliability
