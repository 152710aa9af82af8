// The vendor DirectIO commands of the simulated device, and the status text of command 10.
//
//   1  reset the mechanism: a running deposit is given back through the exit and ended, supply
//      mode ends, a jam is cleared (StatusUpdateEvent 32); DirectIOEvent 1 reports what was
//      given back
//   9  collect to the cash box; pData selects: bit 0 the coins, bit 1 the bills, the bits
//      0x00070000 all cassettes (0x00070003 bills and coins, 1 coins, 0 nothing); DirectIOEvent 9
//      reports what was collected; pData comes back as the amount
//  10  status: pString comes back as the status text, pData as DeviceStatus
//  11  supply counts: pString comes back as the cash-counts text of the cash supplied since the
//      counts were last cleared, pData as its amount
//  18  start-up after a claim: reports through StatusUpdateEvent a fill level that is not OK;
//      pData comes back as DeviceStatus
//  19  clear the supply counts
//  26  supply mode: pData 0 begins it (inserted cash goes straight into the stock, and
//      DirectIOEvent 26 reports the supply counts after each insertion), 1 ends it
//  27  begin a deposit outside a sale: as BeginDeposit
//  28  dispense change outside a sale: pData is the amount, as DispenseChange
//  29  dispense cash outside a sale: pString is the cash-counts text, as DispenseCash
//  30  give the running deposit back: its cash goes to the exit and the deposit ends;
//      DirectIOEvent 30 reports what was given back
// Any other command answers 106.
#include "model/device.h"
#include "model/opos_codes.h"

namespace cash_changer_sim {
namespace {

constexpr long kCollectCoins = 0x1;
constexpr long kCollectBills = 0x2;
constexpr long kCollectSelectorBits = 0x00070003;

const char* EmptyWord(long status) {
  switch (status) {
    case kStatusEmpty:
      return "empty";
    case kStatusNearEmpty:
      return "nearempty";
    case kStatusJam:
      return "jam";
    default:
      return "ok";
  }
}

const char* FullWord(long status) {
  switch (status) {
    case kStatusFull:
      return "full";
    case kStatusNearFull:
      return "nearfull";
    default:
      return "ok";
  }
}

}  // namespace

std::string Device::StatusText() const {
  if (status_text_) return *status_text_;
  const char* deposit = "end";
  if (deposit_status_ == kDepositStart) deposit = paused_ ? "paused" : "start";
  if (deposit_status_ == kDepositCount) deposit = "count";
  if (deposit_status_ == kDepositJam) deposit = "jam";
  const long long at_exit = Total(exit_);
  return std::string("device=") + EmptyWord(DeviceStatus()) + " full=" + FullWord(FullStatus()) +
         " deposit=" + deposit + " supply=" + (supplying_ ? "on" : "off") +
         " exit=" + (at_exit == 0 ? std::string("empty") : std::to_string(at_exit)) +
         " cashbox=" + (cashbox_out_ ? "out" : "in");
}

DirectIOResult Device::DirectIO(InstanceId id, long command, long data, const std::string& text) {
  std::lock_guard<std::mutex> lock(mutex_);
  DirectIOResult result;
  result.data = data;
  Instance* instance = Find(id);
  if (instance == nullptr) {
    result.code = kIllegal;
    return result;
  }
  const auto state = [&](Need need) { return Check(id, *instance, need); };
  const auto finish = [&](long code, long extended = 0) {
    result.code = Finish(*instance, code, extended);
    return result;
  };
  switch (command) {
    case 1: {
      if (const long error = state(Need::kEnable)) return finish(error);
      Counts returned{};
      if (DepositRunning()) returned = ReturnDeposit();
      supplying_ = false;
      if (jammed_) {
        jammed_ = false;
        QueueStatus(kStatusJamOk);
      }
      if (Pieces(returned) > 0) {
        QueueEvent(Event{Event::Kind::kDirectIO, 1, TotalAsLong(returned),
                         FormatCashCounts(returned)});
      }
      return finish(kSuccess);
    }
    case 9: {
      if (const long error = state(Need::kEnable)) return finish(error);
      if ((data & ~kCollectSelectorBits) != 0 || DepositRunning() || supplying_) {
        return finish(kIllegal);
      }
      if (jammed_) return finish(kFailure);
      Counts collected{};
      for (size_t i = 0; i < kDenominationCount; ++i) {
        const long kind = kDenominations[i].bill ? kCollectBills : kCollectCoins;
        if ((data & kind) != 0) collected[i] = stock_[i];
      }
      if (Pieces(collected) > 0 && cashbox_out_) return finish(kExtended, kCashBoxOut);
      for (size_t i = 0; i < kDenominationCount; ++i) {
        stock_[i] -= collected[i];
        cashbox_[i] += collected[i];
      }
      ReportStatus();
      result.data = TotalAsLong(collected);
      if (Pieces(collected) > 0) {
        QueueEvent(
            Event{Event::Kind::kDirectIO, 9, result.data, FormatCashCounts(collected)});
      }
      return finish(kSuccess);
    }
    case 10:
      if (const long error = state(Need::kClaim)) return finish(error);
      result.text = StatusText();
      result.data = DeviceStatus();
      return finish(kSuccess);
    case 11:
      if (const long error = state(Need::kClaim)) return finish(error);
      result.text = FormatCashCounts(supplied_);
      result.data = TotalAsLong(supplied_);
      return finish(kSuccess);
    case 18: {
      if (const long error = state(Need::kClaim)) return finish(error);
      if (jammed_) return finish(kFailure);
      if (EmptyStatus() != kStatusOk) QueueStatus(EmptyStatus());
      if (FullStatus() != kStatusOk) QueueStatus(FullStatus());
      result.data = DeviceStatus();
      return finish(kSuccess);
    }
    case 19:
      if (const long error = state(Need::kClaim)) return finish(error);
      supplied_ = {};
      return finish(kSuccess);
    case 26:
      if (const long error = state(Need::kEnable)) return finish(error);
      if (data == 0) {
        if (DepositRunning() || supplying_) return finish(kIllegal);
        if (jammed_) return finish(kFailure);
        supplying_ = true;
        return finish(kSuccess);
      }
      if (data == 1 && supplying_) {
        supplying_ = false;
        return finish(kSuccess);
      }
      return finish(kIllegal);
    case 27:
      result.code = BeginDepositLocked(id, *instance);
      return result;
    case 28:
      result.code = DispenseChangeLocked(id, *instance, data);
      return result;
    case 29:
      result.code = DispenseCashLocked(id, *instance, text);
      return result;
    case 30: {
      if (const long error = state(Need::kEnable)) return finish(error);
      if (!DepositRunning()) return finish(kIllegal);
      if (jammed_) return finish(kFailure);
      const Counts returned = ReturnDeposit();
      QueueEvent(Event{Event::Kind::kDirectIO, 30, TotalAsLong(returned),
                       FormatCashCounts(returned)});
      return finish(kSuccess);
    }
    default:
      if (const long error = state(Need::kOpen)) return finish(error);
      return finish(kIllegal);
  }
}

}  // namespace cash_changer_sim
