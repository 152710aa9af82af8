// The device's side of the control surface: what a person at the till does to it (take the cash
// from the exit, clear a jam, open and empty the cash box) and what a test sets (the stock, a jam,
// faults, delays, the status text, real-time data at Open, the change-maker, pumping), and the
// snapshot of its money and settings.
#include <set>

#include "model/device.h"
#include "model/opos_codes.h"

namespace cash_changer_sim {

// Replaces the count of each denomination named in `items` and leaves the rest of the stock as it
// was. Checking and writing are separate passes, so a refused list changes nothing, even when only
// its last item is bad. An empty string means success. Each `index` must already be below
// kDenominationCount, because it is used here without a range check.
std::string Device::SetStock(const std::vector<Item>& items) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::set<size_t> named;
  for (const Item& item : items) {
    const Denomination& denomination = kDenominations[item.index];
    // `insert` returns false in `.second` when the index is already in the set, which is how a
    // repeated denomination is found.
    if (!named.insert(item.index).second) {
      return "expected each denomination once, got " + std::to_string(denomination.value) +
             " twice";
    }
    if (item.count > denomination.capacity) {
      return "the stock holds at most " + std::to_string(denomination.capacity) + " of " +
             std::to_string(denomination.value);
    }
  }
  for (const Item& item : items) stock_[item.index] = item.count;
  ReportStatus();
  return std::string();
}

// `taken` must point to a Counts. It gets the old contents before the exit is zeroed, and holds
// zeros when nothing was waiting.
std::string Device::TakeExit(Counts* taken) {
  std::lock_guard<std::mutex> lock(mutex_);
  *taken = exit_;
  exit_ = {};
  return std::string();
}

std::string Device::Jam() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A second jam is refused. Otherwise, with a deposit running, kDepositJam could be saved as the
  // status to go back to.
  if (jammed_) return "the device is already jammed";
  jammed_ = true;
  if (DepositRunning()) {
    // The status is saved before it is overwritten: a deposit in kDepositCount (4) reads 5 while
    // jammed, and ClearJam puts the 4 back.
    deposit_status_before_jam_ = deposit_status_;
    deposit_status_ = kDepositJam;
  }
  QueueStatus(kStatusJam);
  return std::string();
}

std::string Device::ClearJam() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!jammed_) return "the device is not jammed";
  jammed_ = false;
  // Without a deposit at the time of the jam the status was never changed, so there is nothing to
  // restore. The flag and the status are both put back before ReportStatus and CountNextItem run,
  // so these work on the unjammed device.
  if (deposit_status_ == kDepositJam) deposit_status_ = deposit_status_before_jam_;
  QueueStatus(kStatusJamOk);
  ReportStatus();
  CountNextItem();
  return std::string();
}

// Only the flag changes; the contents stay until EmptyCashBox. While the box is out, DirectIO
// command 9 answers kExtended with kCashBoxOut if it has anything to collect.
std::string Device::OpenCashBox() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (cashbox_out_) return "the cash box is already out";
  cashbox_out_ = true;
  return std::string();
}

std::string Device::CloseCashBox() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!cashbox_out_) return "the cash box is already in";
  cashbox_out_ = false;
  return std::string();
}

std::string Device::EmptyCashBox(Counts* taken) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!cashbox_out_) return "the cash box is in the device ('cashbox open' first)";
  *taken = cashbox_;
  cashbox_ = {};
  return std::string();
}

// Injections has no lock of its own, so this and the delay setters below reach it only under
// mutex_.
std::string Device::SetFault(Member member, const Fault& fault) {
  std::lock_guard<std::mutex> lock(mutex_);
  return injections_.SetFault(member, fault);
}

void Device::ClearFaults() {
  std::lock_guard<std::mutex> lock(mutex_);
  injections_.ClearFaults();
}

std::string Device::SetDelay(Member member, long milliseconds) {
  std::lock_guard<std::mutex> lock(mutex_);
  return injections_.SetDelay(member, milliseconds);
}

void Device::SetRealisticDelays() {
  std::lock_guard<std::mutex> lock(mutex_);
  injections_.SetRealisticDelays();
}

void Device::ZeroDelays() {
  std::lock_guard<std::mutex> lock(mutex_);
  injections_.ZeroDelays();
}

// An empty optional brings back the text that StatusText builds from the device's state. A set but
// empty string still overrides it.
void Device::SetStatusText(std::optional<std::string> text) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_text_ = std::move(text);
}

void Device::SetRealTimeAtOpen(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  realtime_at_open_ = on;
}

// DispenseChangeLocked reads this under the same mutex, so a change applies from the next dispense
// on.
void Device::SetChangeMaker(ChangeMaker maker) {
  std::lock_guard<std::mutex> lock(mutex_);
  change_maker_ = maker;
}

void Device::SetPumping(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  pumping_ = on;
}

bool Device::Pumping() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pumping_;
}

void Device::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  ResetLocked();
}

// Takes no lock, so the caller must hold mutex_, as State does. The holder is looked at first: a
// claim by one instance outranks others that are merely open.
std::string Device::StateText() const {
  if (holder_ != 0) {
    const Instance* holder = Find(holder_);
    return holder != nullptr && holder->enabled ? "enabled" : "claimed";
  }
  for (const auto& entry : instances_) {
    if (entry.second.open) return "open";
  }
  return "closed";
}

Snapshot Device::State() const {
  std::lock_guard<std::mutex> lock(mutex_);
  Snapshot snapshot;
  snapshot.stock = FormatCashCounts(stock_);
  snapshot.escrow = FormatCashCounts(Escrow());
  snapshot.exit = FormatCashCounts(exit_);
  snapshot.cashbox = FormatCashCounts(cashbox_);
  snapshot.deposit_status = deposit_status_;
  snapshot.device_status = DeviceStatus();
  snapshot.state = StateText();
  snapshot.claimed = holder_ != 0;
  snapshot.realtime = realtime_at_open_;
  snapshot.change = change_maker_;
  // Read directly, because Pumping() would lock mutex_ a second time and std::mutex is not
  // recursive.
  snapshot.pump = pumping_;
  return snapshot;
}

}  // namespace cash_changer_sim
