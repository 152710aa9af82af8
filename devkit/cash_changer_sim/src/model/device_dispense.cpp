// Paying out and counting the stock: DispenseChange (the device finds the coins and bills, with
// the full search or the greedy one), DispenseCash (the caller names them), ReadCashCounts and
// AdjustCashCounts. A cash-counts text is checked as a device checks one for its exit: coins
// before the ";", bills after it, each denomination once; anything else is E_ILLEGAL. Cash paid
// out waits at the exit until a person takes it.
#include "model/device.h"
#include "model/opos_codes.h"
#include "money/change_search.h"

namespace cash_changer_sim {

// Moves cash from stock_ to exit_ once a request has passed its checks, and lets callers read or
// overwrite the stock. Both ways of dispensing end in Dispense, which subtracts without checking,
// so the counts handed to it must already fit the stock. The Locked variants need mutex_ held and
// are shared with DirectIO 28 and 29. ReportStatus follows each stock change, so that it judges
// the new levels.
long Device::Dispense(Instance& instance, const Counts& counts) {
  for (size_t i = 0; i < kDenominationCount; ++i) {
    stock_[i] -= counts[i];
    exit_[i] += counts[i];
  }
  ReportStatus();
  return Finish(instance, kSuccess);
}

long Device::DispenseChangeLocked(InstanceId id, Instance& instance, long amount) {
  const long state = Check(id, instance, Need::kEnable);
  if (state != kSuccess) return Finish(instance, state);
  if (DepositRunning() || supplying_ || amount <= 0) return Finish(instance, kIllegal);
  if (jammed_) return Finish(instance, kFailure);
  const std::optional<Counts> change = change_maker_ == ChangeMaker::kGreedy
                                           ? FindChangeGreedy(amount, stock_)
                                           : FindChange(amount, stock_);
  if (!change) return Finish(instance, kExtended, kOverDispense);
  return Dispense(instance, *change);
}

long Device::DispenseCashLocked(InstanceId id, Instance& instance,
                                const std::string& cash_counts) {
  const long state = Check(id, instance, Need::kEnable);
  if (state != kSuccess) return Finish(instance, state);
  if (DepositRunning() || supplying_) return Finish(instance, kIllegal);
  const ParsedCashCounts parsed = ParseCashCounts(cash_counts);
  // A text that parses but names no pieces is refused like a malformed one, even on a jammed
  // device.
  if (parsed.error != CashCountsError::kNone || Pieces(parsed.counts) == 0) {
    return Finish(instance, kIllegal);
  }
  if (jammed_) return Finish(instance, kFailure);
  // The whole request is compared before any piece moves: asking for 3 where 2 are left refuses
  // the other denominations too.
  for (size_t i = 0; i < kDenominationCount; ++i) {
    if (parsed.counts[i] > stock_[i]) return Finish(instance, kExtended, kOverDispense);
  }
  return Dispense(instance, parsed.counts);
}

long Device::DispenseChange(InstanceId id, long amount) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return kIllegal;
  return DispenseChangeLocked(id, *instance, amount);
}

long Device::DispenseCash(InstanceId id, const std::string& cash_counts) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return kIllegal;
  return DispenseCashLocked(id, *instance, cash_counts);
}

CashCountsResult Device::ReadCashCounts(InstanceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  CashCountsResult result;
  Instance* instance = Find(id);
  if (instance == nullptr) {
    result.code = kIllegal;
    return result;
  }
  result.code = Check(id, *instance, Need::kEnable);
  Finish(*instance, result.code);
  // Covers stock_ alone, without the escrow, exit or cash box; counts is filled only on success.
  if (result.code == kSuccess) result.counts = FormatCashCounts(stock_);
  return result;
}

long Device::AdjustCashCounts(InstanceId id, const std::string& cash_counts) {
  std::lock_guard<std::mutex> lock(mutex_);
  long refusal = kSuccess;
  Instance* instance = Caller(id, Need::kEnable, &refusal);
  if (instance == nullptr) return refusal;
  const ParsedCashCounts parsed = ParseCashCounts(cash_counts);
  if (parsed.error != CashCountsError::kNone) return Finish(*instance, kIllegal);
  // A separate pass, so that one count above its capacity leaves the whole stock as it was.
  for (size_t i = 0; i < kDenominationCount; ++i) {
    if (parsed.counts[i] > kDenominations[i].capacity) return Finish(*instance, kIllegal);
  }
  for (size_t i = 0; i < kDenominationCount; ++i) {
    // A denomination named with 0 is emptied, while one that is not named keeps its count.
    if (parsed.named[i]) stock_[i] = parsed.counts[i];
  }
  ReportStatus();
  return Finish(*instance, kSuccess);
}

}  // namespace cash_changer_sim
