// The deposit: BeginDeposit, counting the inserted items one at a time, PauseDeposit,
// FixDeposit, EndDeposit, and giving a deposit back through the exit.
//
// FixDeposit, and PauseDeposit(pause), count every item still waiting in the hopper at once,
// without a DataEvent for each: DepositAmount and DepositCounts then hold everything inserted.
// Between them, the two properties follow each counted item only when the deposit runs with
// real-time data; otherwise they keep the values BeginDeposit gave them (zero) and the
// DataEvents come all the same. DataEvents already queued stay queued until EndDeposit, which
// discards the ones of its deposit that were never delivered.
//
// A refusal of the control surface names the app's channel method where there is one (the
// plugin's startDeposit calls BeginDeposit, fixDeposit FixDeposit, endDeposit and depositRepay
// EndDeposit, startSupply DirectIO 26, openCashChanger claims and enables the device).
#include "model/device.h"
#include "model/opos_codes.h"

namespace cash_changer_sim {

// Moves inserted cash from hopper_ through escrow_ to the stock, or to exit_ when the deposit is
// given back. deposit_status_ orders the calls: BeginDeposit leads from kDepositEnd to
// kDepositStart, FixDeposit to kDepositCount and EndDeposit back to kDepositEnd, while a jam puts
// kDepositJam in between. Insert fills hopper_ with denomination indexes and CountNextItem
// releases them singly. The public methods take mutex_, which is not recursive, so the helpers
// here expect it to be held already and must not lock it again.
bool Device::DepositRunning() const {
  return deposit_status_ == kDepositStart || deposit_status_ == kDepositCount ||
         deposit_status_ == kDepositJam;
}

// Adds the uncounted hopper items to the counted ones: with 2 of index 3 in escrow_ and 3, 5 in
// hopper_, the result is 3 of index 3 and 1 of index 5.
Counts Device::Escrow() const {
  Counts escrow = escrow_;
  for (size_t index : hopper_) ++escrow[index];
  return escrow;
}

void Device::CountNextItem() {
  if (deposit_status_ != kDepositStart || paused_ || jammed_ || hopper_.empty()) return;
  Instance* holder = Holder();
  if (holder == nullptr || !holder->enabled || !holder->data_event_enabled ||
      DataEventWaiting(*holder)) {
    return;
  }
  const size_t index = hopper_.front();
  hopper_.pop_front();
  ++escrow_[index];
  if (deposit_real_time_) PublishDeposit();
  QueueEvent(Event{Event::Kind::kData, 0, 0, std::string()});
}

void Device::CountAllWaiting() {
  while (!hopper_.empty()) {
    ++escrow_[hopper_.front()];
    hopper_.pop_front();
  }
  PublishDeposit();
}

void Device::PublishDeposit() {
  deposit_counts_ = escrow_;
  deposit_amount_ = Total(escrow_);
}

void Device::ReturnWaitingItems() {
  while (!hopper_.empty()) {
    ++exit_[hopper_.front()];
    hopper_.pop_front();
  }
}

Counts Device::ReturnDeposit() {
  // Taken before escrow_ and hopper_ are cleared; otherwise the cash would vanish instead of
  // reaching the exit.
  const Counts returned = Escrow();
  for (size_t i = 0; i < kDenominationCount; ++i) exit_[i] += returned[i];
  escrow_ = {};
  hopper_.clear();
  deposit_status_ = kDepositEnd;
  paused_ = false;
  DropDataEvents();
  return returned;
}

long Device::BeginDepositLocked(InstanceId id, Instance& instance) {
  const long state = Check(id, instance, Need::kEnable);
  if (state != kSuccess) return Finish(instance, state);
  if (jammed_) return Finish(instance, kFailure);
  if (supplying_ || deposit_status_ != kDepositEnd) return Finish(instance, kIllegal);
  deposit_status_ = kDepositStart;
  paused_ = false;
  deposit_real_time_ = instance.real_time_data_enabled;
  deposit_amount_ = 0;
  deposit_counts_ = {};
  escrow_ = {};
  hopper_.clear();
  return Finish(instance, kSuccess);
}

long Device::BeginDeposit(InstanceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return kIllegal;
  return BeginDepositLocked(id, *instance);
}

Device::Instance* Device::DepositCaller(InstanceId id, long status, long* refusal) {
  Instance* instance = Caller(id, Need::kEnable, refusal);
  if (instance == nullptr) return nullptr;
  // Must precede the status test: a jam turns a running deposit's status into kDepositJam, which
  // would otherwise be answered with kIllegal.
  if (jammed_) {
    *refusal = Finish(*instance, kFailure);
    return nullptr;
  }
  if (deposit_status_ != status) {
    *refusal = Finish(*instance, kIllegal);
    return nullptr;
  }
  return instance;
}

long Device::FixDeposit(InstanceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  long refusal = kSuccess;
  Instance* instance = DepositCaller(id, kDepositStart, &refusal);
  if (instance == nullptr) return refusal;
  CountAllWaiting();
  deposit_status_ = kDepositCount;
  // A paused deposit can be fixed as well, because a pause leaves deposit_status_ at
  // kDepositStart.
  paused_ = false;
  return Finish(*instance, kSuccess);
}

long Device::EndDeposit(InstanceId id, long success) {
  std::lock_guard<std::mutex> lock(mutex_);
  long refusal = kSuccess;
  Instance* instance = DepositCaller(id, kDepositCount, &refusal);
  if (instance == nullptr) return refusal;
  if (success != kDepositChange && success != kDepositNoChange && success != kDepositRepay) {
    return Finish(*instance, kIllegal);
  }
  // Repaying goes to the exit and needs no cash box, so it is handled before the overflow test.
  if (success == kDepositRepay) {
    ReturnDeposit();
    return Finish(*instance, kSuccess);
  }
  // Tested before anything moves: on refusal the deposit stays in kDepositCount with its escrow
  // intact, and EndDeposit can be called again.
  if (cashbox_out_ && Pieces(Overflow(escrow_)) > 0) {
    return Finish(*instance, kExtended, kCashBoxOut);
  }
  Store(escrow_);
  escrow_ = {};
  deposit_status_ = kDepositEnd;
  DropDataEvents();
  return Finish(*instance, kSuccess);
}

long Device::PauseDeposit(InstanceId id, long control) {
  std::lock_guard<std::mutex> lock(mutex_);
  long refusal = kSuccess;
  Instance* instance = DepositCaller(id, kDepositStart, &refusal);
  if (instance == nullptr) return refusal;
  if (control == kDepositPause && !paused_) {
    // Paused, the deposit's data is brought up to date and then stays as it is.
    paused_ = true;
    CountAllWaiting();
    return Finish(*instance, kSuccess);
  }
  if (control == kDepositRestart && paused_) {
    paused_ = false;
    CountNextItem();
    return Finish(*instance, kSuccess);
  }
  return Finish(*instance, kIllegal);
}

std::string Device::Insert(const std::vector<Item>& items) {
  std::lock_guard<std::mutex> lock(mutex_);
  Counts inserted{};
  for (const Item& item : items) inserted[item.index] += item.count;
  const long long pieces = Pieces(inserted);
  if (pieces == 0) return "expected at least one coin or bill to insert";
  const char* disabled =
      "the device is not enabled and discards cash inserted (DeviceEnabled is false; "
      "openCashChanger claims and enables it)";
  if (supplying_) {
    if (!HolderEnabled()) return disabled;
    if (cashbox_out_ && Pieces(Overflow(inserted)) > 0) {
      return "the stock cannot hold it all and the cash box is out ('cashbox close' first)";
    }
    Store(inserted);
    supplied_ = Sum(supplied_, inserted);
    QueueEvent(Event{Event::Kind::kDirectIO, 26, TotalAsLong(supplied_),
                     FormatCashCounts(supplied_)});
    return std::string();
  }
  if (jammed_) return "the device is jammed ('clear' first)";
  if (deposit_status_ == kDepositCount) {
    return "the deposit is fixed and accepts no more cash (endDeposit or depositRepay ends it: "
           "EndDeposit)";
  }
  if (deposit_status_ != kDepositStart) {
    return "no deposit is accepting cash: cash is accepted between startDeposit and fixDeposit "
           "(BeginDeposit ... FixDeposit), or in supply mode (startSupply: DirectIO 26)";
  }
  if (paused_) return "the deposit is paused (PauseDeposit 12 restarts it)";
  if (!HolderEnabled()) return disabled;
  const long long held = Pieces(escrow_) + static_cast<long long>(hopper_.size());
  if (held + pieces > kEscrowCapacity) {
    return "the escrow holds at most " + std::to_string(kEscrowCapacity) + " items and has " +
           std::to_string(held);
  }
  for (const Item& item : items) {
    for (long long n = 0; n < item.count; ++n) hopper_.push_back(item.index);
  }
  CountNextItem();
  return std::string();
}

}  // namespace cash_changer_sim
