// Seeded: the fault and load tests' one source of randomness, splitmix64, so that a seed gives the
// same run on every machine and toolchain.
#ifndef TORVANE_TESTS_SIM_RUN_SUPPORT_RANDOM_H_
#define TORVANE_TESTS_SIM_RUN_SUPPORT_RANDOM_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace sim_run {

class Seeded {
 public:
  explicit Seeded(uint64_t seed) : state_(seed) {}

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 <= value < bound (bound > 0).
  uint64_t Below(uint64_t bound) { return Next() % bound; }
  size_t Index(size_t size) { return static_cast<size_t>(Below(size)); }
  bool OneIn(uint64_t n) { return Below(n) == 0; }

  // The same items in an order the seed gives.
  template <typename T>
  void Shuffle(std::vector<T>& items) {
    for (size_t i = items.size(); i > 1; --i) std::swap(items[i - 1], items[Index(i)]);
  }

 private:
  uint64_t state_;
};

}  // namespace sim_run

#endif  // TORVANE_TESTS_SIM_RUN_SUPPORT_RANDOM_H_
