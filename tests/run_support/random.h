// Random: the one source of randomness of the seeded tests (the fuzzers, the leak check, the fault
// sweep and the load tests), a xoshiro256** generator seeded through splitmix64. The same seed
// gives the same sequence on every machine and toolchain, so a failing run is replayed exactly
// with its seed.
#ifndef TORVANE_TESTS_RUN_SUPPORT_RANDOM_H_
#define TORVANE_TESTS_RUN_SUPPORT_RANDOM_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace run_support {

class Random {
 public:
  explicit Random(uint64_t seed) {
    for (uint64_t& word : state_) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t mixed = seed;
      mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
      mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
      word = mixed ^ (mixed >> 31);
    }
  }

  uint64_t Next() {
    const uint64_t result = Rotate(state_[1] * 5, 7) * 9;
    const uint64_t shifted = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= shifted;
    state_[3] = Rotate(state_[3], 45);
    return result;
  }

  // 0 <= value < bound (bound > 0).
  uint64_t Below(uint64_t bound) { return Next() % bound; }
  // low <= value <= high.
  uint64_t Between(uint64_t low, uint64_t high) { return low + Below(high - low + 1); }
  size_t Index(size_t size) { return static_cast<size_t>(Below(size)); }
  // True about once in `n` draws.
  bool OneIn(uint64_t n) { return Below(n) == 0; }
  // True with `percent` per cent.
  bool Percent(uint64_t percent) { return Below(100) < percent; }
  uint8_t Byte() { return static_cast<uint8_t>(Next() >> 56); }

  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[Index(items.size())];
  }
  template <typename T>
  T Pick(std::initializer_list<T> items) {
    return items.begin()[Index(items.size())];
  }
  // The same items in an order the seed gives.
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Index(i)]);
  }

 private:
  static uint64_t Rotate(uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
  }

  uint64_t state_[4];
};

}  // namespace run_support

#endif  // TORVANE_TESTS_RUN_SUPPORT_RANDOM_H_
