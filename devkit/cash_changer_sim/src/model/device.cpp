// The device's instances and their control state: attaching, opening, claiming (exclusive, with
// a wait that the release ends), enabling, the properties, the event queues, the fill levels and
// the status updates they cause.
//
// What only answers: BinaryConversion (kept, converting nothing: no text of this control is
// binary data), CurrentService, ServiceCount and ServiceIndex (0: one service), PowerNotify (0,
// and only while disabled: no power reporting), the statistics and firmware capabilities (false)
// and methods (E_ILLEGAL).
#include "model/device.h"

#include <algorithm>
#include <chrono>

#include "model/ascii_case.h"
#include "model/opos_codes.h"

namespace cash_changer_sim {
namespace {

// Stands in for a text property read on a control that is not open.
constexpr char kClosedText[] = "[Error]";
// The test in Open uses >=, so the longest name that gets as far as the comparison has 255 bytes.
constexpr size_t kMaxDeviceNameLength = 256;

// Gives the closed answer in the property's own type, so a caller reading a flag or a number still
// gets that type back.
PropertyValue ClosedValue(ValueType type) {
  switch (type) {
    case ValueType::kBool:
      return false;
    case ValueType::kString:
      // Built as a std::string explicitly, because a bare char pointer can also convert to bool,
      // another alternative of PropertyValue.
      return std::string(kClosedText);
    default:
      return 0L;
  }
}

// Whatever is not internal or external falls to the last case, so the caller must check the range
// first, as CheckHealth does.
const char* HealthKind(long level) {
  switch (level) {
    case kHealthInternal:
      return "Internal";
    case kHealthExternal:
      return "External";
    default:
      return "Interactive";
  }
}

}  // namespace

// Takes no lock although ResetLocked normally expects it: no other thread can reach the object
// while it is being constructed.
Device::Device() { ResetLocked(); }

Device::~Device() = default;

void Device::ResetLocked() {
  for (size_t i = 0; i < kDenominationCount; ++i) stock_[i] = kDenominations[i].start;
  exit_ = {};
  cashbox_ = {};
  escrow_ = {};
  hopper_.clear();
  deposit_counts_ = {};
  deposit_amount_ = 0;
  deposit_status_ = kDepositEnd;
  deposit_status_before_jam_ = kDepositEnd;
  paused_ = false;
  jammed_ = false;
  cashbox_out_ = false;
  supplying_ = false;
  supplied_ = {};
  status_text_.reset();
  injections_.ClearFaults();
  injections_.ZeroDelays();
  reported_empty_ = EmptyStatus();
  reported_full_ = FullStatus();
  for (auto& entry : instances_) entry.second.events.clear();
  burst_ = BurstRun{};
  calls_.fill(0);
  deposit_real_time_ = true;
  realtime_at_open_ = true;
  change_maker_ = ChangeMaker::kFull;
  pumping_ = false;
}

// Instances

InstanceId Device::Attach(EventWaker* waker) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Ids start at 1 and are not reused while the counter runs on, which leaves 0 free to mean
  // "nobody" in holder_ and in the burst's target.
  const InstanceId id = next_id_++;
  instances_[id].waker = waker;
  return id;
}

void Device::Detach(InstanceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  EndBurstOf(id);
  if (holder_ == id) {
    holder_ = 0;
    WakeClaimWaiters();
  }
  instances_.erase(id);
}

void Device::WakeClaimWaiters() {
  for (Waiter* waiter : claim_waiters_) waiter->Wake();
}

InstanceId Device::ClaimHolder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return holder_;
}

// The pointer is into the map and stays good only while the lock is held; another thread may
// detach the instance once it is given up.
Device::Instance* Device::Find(InstanceId id) {
  auto found = instances_.find(id);
  return found == instances_.end() ? nullptr : &found->second;
}

const Device::Instance* Device::Find(InstanceId id) const {
  auto found = instances_.find(id);
  return found == instances_.end() ? nullptr : &found->second;
}

Device::Instance* Device::Holder() { return holder_ == 0 ? nullptr : Find(holder_); }

bool Device::HolderEnabled() const {
  const Instance* holder = holder_ == 0 ? nullptr : Find(holder_);
  return holder != nullptr && holder->enabled;
}

long Device::Check(InstanceId id, const Instance& instance, Need need) const {
  if (!instance.open) return kClosed;
  if (need != Need::kOpen && holder_ != id) return holder_ != 0 ? kClaimed : kNotClaimed;
  if (need == Need::kEnable && !instance.enabled) return kDisabled;
  return kSuccess;
}

// The common entry check of the methods. On null the caller just returns *refusal, as the error is
// already recorded on the instance if there is one.
Device::Instance* Device::Caller(InstanceId id, Need need, long* refusal) {
  Instance* instance = Find(id);
  if (instance == nullptr) {
    *refusal = kIllegal;
    return nullptr;
  }
  const long state = Check(id, *instance, need);
  if (state != kSuccess) {
    *refusal = Finish(*instance, state);
    return nullptr;
  }
  return instance;
}

// Records and returns in one step, so a method can end with "return Finish(...)". An extended code
// is kept only beside kExtended; with any other code it is stored as 0, so no stale value
// survives.
long Device::Finish(Instance& instance, long code, long extended) {
  instance.result_code = code;
  instance.result_code_extended = code == kExtended ? extended : 0;
  return code;
}

// Stores the extended code as given, where Finish would drop it for codes other than kExtended. An
// unknown id still gets the injected code back, but nothing is recorded.
long Device::AnswerInjected(InstanceId id, long code, long extended) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return code;
  instance->result_code = code;
  instance->result_code_extended = extended;
  return code;
}

// Opening and claiming

long Device::Open(InstanceId id, const std::string& device_name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return kIllegal;
  if (instance->open) {
    instance->open_result = kOpenAlreadyOpen;
    return Finish(*instance, kIllegal);
  }
  if (device_name.empty() || device_name.size() >= kMaxDeviceNameLength ||
      !SameIgnoringCase(device_name, kDeviceName)) {
    instance->open_result = kOpenBadName;
    return Finish(*instance, kNoExist);
  }
  instance->open = true;
  instance->open_result = kSuccess;
  instance->enabled = false;
  instance->data_event_enabled = false;
  instance->freeze_events = false;
  instance->current_exit = 1;
  instance->real_time_data_enabled = realtime_at_open_;
  instance->binary_conversion = 0;
  instance->check_health_text.clear();
  instance->events.clear();
  return Finish(*instance, kSuccess);
}

void Device::ReleaseClaim(InstanceId id, Instance& instance) {
  instance.enabled = false;
  instance.events.clear();
  EndBurstOf(id);
  if (holder_ == id) {
    holder_ = 0;
    WakeClaimWaiters();
  }
}

long Device::Close(InstanceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return kIllegal;
  if (!instance->open) return Finish(*instance, kClosed);
  ReleaseClaim(id, *instance);
  instance->open = false;
  instance->data_event_enabled = false;
  return Finish(*instance, kSuccess);
}

long Device::ClaimDevice(InstanceId id, long timeout) {
  BlockingWaiter waiter;
  return ClaimDevice(id, timeout, waiter);
}

long Device::ClaimDevice(InstanceId id, long timeout, Waiter& waiter) {
  std::unique_lock<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return kIllegal;
  if (!instance->open) return Finish(*instance, kClosed);
  if (holder_ == id) return Finish(*instance, kSuccess);
  if (timeout < -1) return Finish(*instance, kIllegal);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
  for (;;) {
    if (holder_ == 0) {
      holder_ = id;
      CountNextItem();
      return Finish(*instance, kSuccess);
    }
    long left = Waiter::kForever;
    if (timeout != -1) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return Finish(*instance, kTimeout);
      left = static_cast<long>(
          std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
    }
    claim_waiters_.push_back(&waiter);
    lock.unlock();
    const Waiter::End end = waiter.Wait(left);
    lock.lock();
    claim_waiters_.erase(std::find(claim_waiters_.begin(), claim_waiters_.end(), &waiter));
    // What was dispatched during the wait may have closed or released this instance, or claimed
    // for it.
    instance = Find(id);
    if (instance == nullptr) return kIllegal;
    if (!instance->open) return Finish(*instance, kClosed);
    if (holder_ == id) return Finish(*instance, kSuccess);
    // Ended early: the claim is taken if it is free now, as after a time-out.
    if (end == Waiter::End::kQuit && holder_ != 0) return Finish(*instance, kTimeout);
  }
}

long Device::ReleaseDevice(InstanceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return kIllegal;
  if (!instance->open) return Finish(*instance, kClosed);
  // Releasing a claim one does not hold is kIllegal here, not the kNotClaimed that Check would
  // give, which is why Caller is not used.
  if (holder_ != id) return Finish(*instance, kIllegal);
  ReleaseClaim(id, *instance);
  return Finish(*instance, kSuccess);
}

long Device::CheckHealth(InstanceId id, long level) {
  std::lock_guard<std::mutex> lock(mutex_);
  long refusal = kSuccess;
  Instance* instance = Caller(id, Need::kEnable, &refusal);
  if (instance == nullptr) return refusal;
  if (level < kHealthInternal || level > kHealthInteractive) return Finish(*instance, kIllegal);
  std::string text = std::string(HealthKind(level)) + " HCheck: ";
  // A jam ends the check early: the text names only the jam, and the fill levels and cash box are
  // left out.
  if (jammed_) {
    instance->check_health_text = text + "Jammed";
    return Finish(*instance, kFailure);
  }
  text += "Successful";
  // Each level yields a single status, so at most one phrase about empty and one about full is
  // added. A low stock reads, for example, "Internal HCheck: Successful; a denomination is near
  // empty".
  const long empty = EmptyStatus();
  if (empty == kStatusEmpty) text += "; a denomination is empty";
  if (empty == kStatusNearEmpty) text += "; a denomination is near empty";
  const long full = FullStatus();
  if (full == kStatusFull) text += "; a denomination is full";
  if (full == kStatusNearFull) text += "; a denomination is near full";
  if (cashbox_out_) text += "; the cash box is out";
  instance->check_health_text = text;
  return Finish(*instance, kSuccess);
}

long Device::ClearInput(InstanceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  long refusal = kSuccess;
  Instance* instance = Caller(id, Need::kClaim, &refusal);
  if (instance == nullptr) return refusal;
  // The input goes: the DataEvent waiting, and the items not yet counted, which the device gives
  // back through the exit. No DataEvent follows for them.
  auto& events = instance->events;
  events.erase(std::remove_if(events.begin(), events.end(),
                              [](const Event& event) { return event.kind == Event::Kind::kData; }),
               events.end());
  ReturnWaitingItems();
  return Finish(*instance, kSuccess);
}

long Device::UnsupportedMethod(InstanceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return kIllegal;
  if (!instance->open) return Finish(*instance, kClosed);
  return Finish(*instance, kIllegal);
}

// Properties

PropertyValue Device::Get(InstanceId id, Member member) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const Instance* instance = Find(id);
  const bool open = instance != nullptr && instance->open;
  switch (member) {
    case Member::kResultCode:
      return open ? instance->result_code : kClosed;
    case Member::kResultCodeExtended:
      return open ? instance->result_code_extended : 0L;
    case Member::kState:
      return open ? kStateIdle : kStateClosed;
    case Member::kOpenResult:
      return instance != nullptr ? instance->open_result : 0L;
    case Member::kControlObjectDescription:
      return std::string("torvane simulated OPOS CashChanger control");
    case Member::kControlObjectVersion:
      return kVersion;
    default:
      break;
  }
  if (!open) return ClosedValue(Info(member).type);
  switch (member) {
    case Member::kCapPowerReporting:
      return 0L;
    case Member::kBinaryConversion:
      return instance->binary_conversion;
    case Member::kCapCompareFirmwareVersion:
    case Member::kCapStatisticsReporting:
    case Member::kCapUpdateFirmware:
    case Member::kCapUpdateStatistics:
      return false;
    case Member::kCheckHealthText:
      return instance->check_health_text;
    case Member::kClaimed:
      return holder_ == id;
    case Member::kDataCount:
      return static_cast<long>(std::count_if(
          instance->events.begin(), instance->events.end(),
          [](const Event& event) { return event.kind == Event::Kind::kData; }));
    case Member::kDataEventEnabled:
      return instance->data_event_enabled;
    case Member::kDeviceEnabled:
      return instance->enabled;
    case Member::kFreezeEvents:
      return instance->freeze_events;
    case Member::kPowerNotify:
      return 0L;
    case Member::kPowerState:
      return kPowerUnknown;
    case Member::kDeviceDescription:
      return std::string("Simulated JPY coin and bill recycler");
    case Member::kDeviceName:
      return std::string("Simulated cash changer");
    case Member::kServiceObjectDescription:
      return std::string("torvane cash changer simulator");
    case Member::kServiceObjectVersion:
      return kVersion;
    case Member::kAsyncMode:
      return false;
    case Member::kAsyncResultCode:
    case Member::kAsyncResultCodeExtended:
      return 0L;
    case Member::kCapDiscrepancy:
      return false;
    case Member::kCapEmptySensor:
    case Member::kCapFullSensor:
    case Member::kCapNearEmptySensor:
    case Member::kCapNearFullSensor:
    case Member::kCapDeposit:
    case Member::kCapDepositDataEvent:
    case Member::kCapPauseDeposit:
    case Member::kCapRepayDeposit:
    case Member::kCapJamSensor:
    case Member::kCapRealTimeData:
      return true;
    case Member::kRealTimeDataEnabled:
      return instance->real_time_data_enabled;
    case Member::kCurrentService:
    case Member::kServiceCount:
    case Member::kServiceIndex:
      return 0L;
    case Member::kCurrencyCashList:
    case Member::kDepositCashList:
    case Member::kExitCashList:
      return std::string(CashList());
    case Member::kCurrencyCode:
    case Member::kCurrencyCodeList:
    case Member::kDepositCodeList:
      return std::string(kCurrencyCode);
    case Member::kCurrentExit:
      return instance->current_exit;
    case Member::kDeviceExits:
      return 1L;
    case Member::kDeviceStatus:
      return DeviceStatus();
    case Member::kFullStatus:
      return FullStatus();
    case Member::kDepositAmount:
      return static_cast<long>(deposit_amount_);
    case Member::kDepositCounts:
      return FormatCashCounts(deposit_counts_);
    case Member::kDepositStatus:
      return deposit_status_;
    default:
      return ClosedValue(Info(member).type);
  }
}

void Device::Put(InstanceId id, Member member, const PropertyValue& value) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  if (instance == nullptr) return;
  if (!instance->open) {
    Finish(*instance, kClosed);
    return;
  }
  const bool* flag = std::get_if<bool>(&value);
  const long* number = std::get_if<long>(&value);
  const std::string* text = std::get_if<std::string>(&value);
  switch (member) {
    case Member::kDeviceEnabled: {
      if (flag == nullptr) break;
      const long state = Check(id, *instance, Need::kClaim);
      if (state != kSuccess) {
        Finish(*instance, state);
        return;
      }
      instance->enabled = *flag;
      Finish(*instance, kSuccess);
      // Counting goes on once the device is enabled again.
      if (*flag) CountNextItem();
      return;
    }
    case Member::kRealTimeDataEnabled:
      // Taken at the next BeginDeposit.
      if (flag == nullptr) break;
      instance->real_time_data_enabled = *flag;
      Finish(*instance, kSuccess);
      return;
    case Member::kBinaryConversion:
      if (number == nullptr) break;
      if (*number < 0 || *number > 2) {
        Finish(*instance, kIllegal);
        return;
      }
      instance->binary_conversion = *number;
      Finish(*instance, kSuccess);
      return;
    case Member::kCurrentService:
      // The one service there is.
      if (number == nullptr) break;
      Finish(*instance, *number == 0 ? kSuccess : kIllegal);
      return;
    case Member::kDataEventEnabled:
      if (flag == nullptr) break;
      instance->data_event_enabled = *flag;
      Finish(*instance, kSuccess);
      if (*flag) {
        CountNextItem();
        WakeIfPending(*instance);
      }
      return;
    case Member::kFreezeEvents:
      if (flag == nullptr) break;
      instance->freeze_events = *flag;
      Finish(*instance, kSuccess);
      if (!*flag) WakeIfPending(*instance);
      return;
    case Member::kCurrentExit:
      if (number == nullptr) break;
      if (*number != 1) {
        Finish(*instance, kIllegal);
        return;
      }
      instance->current_exit = *number;
      Finish(*instance, kSuccess);
      return;
    case Member::kCurrencyCode:
      if (text == nullptr) break;
      Finish(*instance, *text == kCurrencyCode ? kSuccess : kIllegal);
      return;
    case Member::kAsyncMode:
      // Dispensing is synchronous only.
      if (flag == nullptr) break;
      Finish(*instance, *flag ? kIllegal : kSuccess);
      return;
    case Member::kPowerNotify:
      // Set only while disabled; power reporting is not supported, so only to 0.
      if (number == nullptr) break;
      Finish(*instance, !instance->enabled && *number == 0 ? kSuccess : kIllegal);
      return;
    default:
      break;
  }
  Finish(*instance, kIllegal);
}

// Events

void Device::QueueEvent(const Event& event) {
  Instance* holder = Holder();
  if (holder == nullptr) return;
  holder->events.push_back(event);
  if (holder->waker != nullptr) holder->waker->Wake();
}

void Device::QueueStatus(long status) {
  Instance* holder = Holder();
  // Status updates are reported to an enabled device only; the status properties stay current.
  if (holder == nullptr || !holder->enabled) return;
  QueueEvent(Event{Event::Kind::kStatusUpdate, status, 0, std::string()});
}

void Device::WakeIfPending(Instance& instance) {
  if (!instance.events.empty() && instance.waker != nullptr) instance.waker->Wake();
}

bool Device::DataEventWaiting(const Instance& instance) const {
  return std::any_of(instance.events.begin(), instance.events.end(),
                     [](const Event& event) { return event.kind == Event::Kind::kData; });
}

// The same filter as ClearInput, but for whichever instance holds the claim, with no result code
// set and no further item counted.
void Device::DropDataEvents() {
  Instance* holder = Holder();
  if (holder == nullptr) return;
  auto& events = holder->events;
  events.erase(std::remove_if(events.begin(), events.end(),
                              [](const Event& event) { return event.kind == Event::Kind::kData; }),
               events.end());
}

std::optional<Event> Device::TakeEvent(InstanceId id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Instance* instance = Find(id);
  // Freezing holds back everything, the burst's events included, since those are reached only at
  // the end of this method.
  if (instance == nullptr || !instance->open || instance->freeze_events) return std::nullopt;
  auto& events = instance->events;
  // Takes the oldest event that may go now, not simply the first. With a DataEvent then a status
  // update queued and DataEventEnabled false, the status update overtakes and the DataEvent keeps
  // its place.
  for (auto event = events.begin(); event != events.end(); ++event) {
    if (event->kind == Event::Kind::kData && !instance->data_event_enabled) continue;
    // Moved out before the erase, which invalidates the iterator; the loop is left right after.
    Event taken = std::move(*event);
    events.erase(event);
    if (taken.kind == Event::Kind::kData) instance->data_event_enabled = false;
    return taken;
  }
  // Reached when nothing queued can be delivered, so queued events go ahead of the burst, while a
  // DataEvent that is held back does not stop it.
  return NextBurstEvent(id);
}

// Fill levels

long Device::EmptyStatus() const {
  // One empty denomination settles the answer at once, but near empty does not end the loop,
  // because a later denomination may still be empty. The limit itself counts: with near_empty at
  // 5, a stock of 5 is near empty and 6 is not.
  long status = kStatusOk;
  for (size_t i = 0; i < kDenominationCount; ++i) {
    if (stock_[i] <= 0) return kStatusEmpty;
    if (stock_[i] <= kDenominations[i].near_empty) status = kStatusNearEmpty;
  }
  return status;
}

// The mirror of EmptyStatus: full wins over near full whatever the order of the denominations.
// Both can be off normal together, when one denomination runs out while another fills up.
long Device::FullStatus() const {
  long status = kStatusOk;
  for (size_t i = 0; i < kDenominationCount; ++i) {
    if (stock_[i] >= kDenominations[i].capacity) return kStatusFull;
    if (stock_[i] >= kDenominations[i].near_full) status = kStatusNearFull;
  }
  return status;
}

// A jam hides the empty levels; full levels are never shown here but through FullStatus.
long Device::DeviceStatus() const { return jammed_ ? kStatusJam : EmptyStatus(); }

// Compares with the last reported level, so a change of stock within the same level queues
// nothing. A return to normal is sent as its own code, kStatusEmptyOk or kStatusFullOk, to tell
// which side recovered.
void Device::ReportStatus() {
  const long empty = EmptyStatus();
  if (empty != reported_empty_) {
    // Updated even if QueueStatus then drops the update for want of an enabled holder, so enabling
    // later does not bring it back.
    reported_empty_ = empty;
    QueueStatus(empty == kStatusOk ? kStatusEmptyOk : empty);
  }
  const long full = FullStatus();
  if (full != reported_full_) {
    reported_full_ = full;
    QueueStatus(full == kStatusOk ? kStatusFullOk : full);
  }
}

Counts Device::Overflow(const Counts& counts) const {
  Counts overflow{};
  for (size_t i = 0; i < kDenominationCount; ++i) {
    // Held at 0 for a stock already above capacity, so the whole count overflows and nothing is
    // taken out of the stock.
    const long long room = std::max(0LL, kDenominations[i].capacity - stock_[i]);
    overflow[i] = std::max(0LL, counts[i] - room);
  }
  return overflow;
}

void Device::Store(const Counts& counts) {
  // Worked out before the stock grows, as it depends on the room left. With room for 3 and 5
  // coming in, 2 overflow: the stock gains 3 and the cash box 2, so no money is lost.
  const Counts overflow = Overflow(counts);
  for (size_t i = 0; i < kDenominationCount; ++i) {
    stock_[i] += counts[i] - overflow[i];
    cashbox_[i] += overflow[i];
  }
  // Once, after all denominations are stored, so the levels of a half-stored amount are not
  // reported.
  ReportStatus();
}

// Injections

std::optional<Fault> Device::TakeFault(Member member, bool call_has_result_code) {
  std::lock_guard<std::mutex> lock(mutex_);
  return injections_.TakeFault(member, call_has_result_code);
}

long Device::Delay(Member member) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Counted whether or not a delay is set. The member's value is the index, so it must be below
  // kMemberCount.
  ++calls_[static_cast<size_t>(member)];
  return injections_.Delay(member);
}

CallCounts Device::Calls() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Returns a copy made under the lock, so the figures belong to one moment.
  return calls_;
}

void Device::ClearCallCounts() {
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.fill(0);
}

}  // namespace cash_changer_sim
