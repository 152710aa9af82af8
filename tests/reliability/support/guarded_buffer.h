// GuardedBuffer: a place for a message whose bytes touch an inaccessible page, so that a read one
// byte outside the message faults at once instead of reading whatever lies there. Placed at the
// end, the message's last byte is the last of its committed pages and the page after it is
// PAGE_NOACCESS; placed at the start, its first byte is the first of them and the page before it
// is PAGE_NOACCESS.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_GUARDED_BUFFER_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_GUARDED_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reliability {

class GuardedBuffer {
 public:
  enum class Edge { kEnd, kStart };

  // Room for messages of up to `capacity` bytes.
  explicit GuardedBuffer(size_t capacity);
  ~GuardedBuffer();

  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  // Copies `bytes` against `edge` and returns where they start (for an empty message: the edge
  // itself, where any read faults). Null when the message does not fit.
  const uint8_t* Place(const std::vector<uint8_t>& bytes, Edge edge);

  // Whether `address` lies in one of the two inaccessible pages.
  bool IsGuard(const void* address) const;

  // Where a faulting `address` lies from the message last placed: bytes after its end (> 0) or
  // before its start (< 0).
  long long DistanceOutside(const void* address) const;

 private:
  uint8_t* base_ = nullptr;  // the page before, the committed pages, the page after
  size_t page_ = 0;
  size_t committed_ = 0;
  const uint8_t* placed_ = nullptr;
  size_t placed_size_ = 0;
};

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_GUARDED_BUFFER_H_
