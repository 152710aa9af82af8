// Lookups in the denomination table.
#include "money/denominations.h"

namespace cash_changer_sim {

std::optional<size_t> DenominationIndex(long long value) {
  for (size_t i = 0; i < kDenominationCount; ++i) {
    // Only an exact face value matches: 1000 gives 6, and 3 gives nothing.
    if (kDenominations[i].value == value) return i;
  }
  return std::nullopt;
}

// Written out by hand, so it must change together with kDenominations.
const char* CashList() { return "1,5,10,50,100,500;1000,2000,5000,10000"; }

}  // namespace cash_changer_sim
