// The two change-makers: a depth-first search over the denominations, largest first, that
// remembers which (denomination, remaining amount) pairs cannot be paid, so that it never explores
// one twice; and the largest-first pass without going back.
#include "money/change_search.h"

#include <algorithm>
#include <unordered_set>

namespace cash_changer_sim {
namespace {

class Search {
 public:
  explicit Search(const Counts& stock) : stock_(stock) {
    long long below = 0;
    for (size_t i = 0; i < kDenominationCount; ++i) {
      below_[i] = below;
      below += std::max(0LL, stock_[i]) * kDenominations[i].value;
    }
    total_ = below;
  }

  std::optional<Counts> Run(long long amount) {
    if (amount <= 0 || amount > total_) return std::nullopt;
    Counts chosen{};
    if (!Pay(static_cast<int>(kDenominationCount) - 1, amount, &chosen)) return std::nullopt;
    return chosen;
  }

 private:
  // Pays `remaining` with denominations 0..index, filling `chosen`; false when impossible.
  bool Pay(int index, long long remaining, Counts* chosen) {
    if (remaining == 0) return true;
    if (index < 0) return false;
    const long long key = remaining * 16 + index;
    if (failed_.count(key) != 0) return false;
    const size_t i = static_cast<size_t>(index);
    const long long value = kDenominations[i].value;
    const long long most = std::min(std::max(0LL, stock_[i]), remaining / value);
    // The smaller denominations can pay at most below_[i]; fewer of this one cannot succeed.
    const long long shortfall = remaining - below_[i];
    const long long least = shortfall <= 0 ? 0 : (shortfall + value - 1) / value;
    for (long long count = most; count >= least; --count) {
      (*chosen)[i] = count;
      if (Pay(index - 1, remaining - count * value, chosen)) return true;
    }
    (*chosen)[i] = 0;
    failed_.insert(key);
    return false;
  }

  const Counts& stock_;
  Counts below_{};
  long long total_ = 0;
  std::unordered_set<long long> failed_;
};

}  // namespace

std::optional<Counts> FindChange(long long amount, const Counts& stock) {
  return Search(stock).Run(amount);
}

std::optional<Counts> FindChangeGreedy(long long amount, const Counts& stock) {
  if (amount <= 0) return std::nullopt;
  Counts chosen{};
  long long remaining = amount;
  for (size_t i = kDenominationCount; i-- > 0;) {
    const long long value = kDenominations[i].value;
    chosen[i] = std::min(std::max(0LL, stock[i]), remaining / value);
    remaining -= chosen[i] * value;
  }
  if (remaining != 0) return std::nullopt;
  return chosen;
}

}  // namespace cash_changer_sim
