// Device: the simulated cash changer, without COM. One process holds one; every control instance
// in the process is attached to it and shares its money, its deposit and its claim, while each
// instance keeps its own control state (open, enabled, DataEventEnabled, FreezeEvents, result
// codes, CurrentExit) and its own queue of events.
//
// The device model:
//   - the money is a stock per denomination (what the device pays change from, up to each
//     denomination's capacity), the escrow of the running deposit (counted items, and inserted items
//     still waiting to be counted), the exit (cash paid out or given back, until a person takes it)
//     and the cash box (what does not fit the stock, and what is collected);
//   - the claim is exclusive; a ClaimDevice that finds it held waits, up to its timeout, for the
//     holder to release it (through the Waiter its caller gives, holding no lock meanwhile), and
//     the device's events go to the holder's queue; a call that needs the claim answers
//     E_CLAIMED while another instance holds it and E_NOTCLAIMED while nobody does;
//   - events wait in the instance's queue and are taken by the instance's delivery thread through
//     TakeEvent: status and DirectIO events whenever FreezeEvents is false, a DataEvent only while
//     DataEventEnabled is also true, which taking it clears;
//   - inserted items are counted one at a time: an item is counted (a DataEvent is queued) only
//     while the deposit accepts cash, the holder is enabled, its DataEventEnabled is true and no
//     DataEvent of the holder waits to be delivered; cash inserted while the holder is not enabled
//     is refused;
//   - DepositAmount and DepositCounts follow each counted item when the deposit runs with
//     real-time data (the RealTimeDataEnabled of the instance that began it, as it was at
//     BeginDeposit), and are otherwise brought up to date by FixDeposit and PauseDeposit(pause)
//     only, which also count at once the items still waiting;
//   - a burst (the control surface's `burst`) is a run of numbered StatusUpdateEvents for the
//     instance that held the claim when it began, made one at a time as its delivery thread takes
//     them, after whatever its queue holds, so that a thread fires as fast as it can without the
//     burst ever being queued whole;
//   - every call of a member is counted, for a benchmark that wants to know which control calls a
//     method of the plugin makes.
//
// Every public member locks the device; none calls out while holding the lock except
// EventWaker::Wake and Waiter::Wake. Every member is safe from any thread; ClaimDevice waits
// through its Waiter without the lock, so that whatever the waiter does meanwhile (a pumping one
// dispatches messages that may call any member) finds the device free.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_DEVICE_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_DEVICE_H_

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "model/injections.h"
#include "model/members.h"
#include "model/waiter.h"
#include "money/cash_counts.h"
#include "money/change_search.h"

namespace cash_changer_sim {

using InstanceId = unsigned long;

// An event for a control instance's sinks.
struct Event {
  enum class Kind { kData, kDirectIO, kStatusUpdate };
  Kind kind = Kind::kData;
  // DataEvent: Status; DirectIOEvent: EventNumber; StatusUpdateEvent: Data.
  long number = 0;
  // DirectIOEvent only: pData, and pString in UTF-8.
  long data = 0;
  std::string text;
};

// Told that an instance has events to deliver. Called with the device locked: it must neither
// block nor call into the device.
class EventWaker {
 public:
  virtual void Wake() = 0;

 protected:
  ~EventWaker() = default;
};

using PropertyValue = std::variant<long, bool, std::string>;

struct DirectIOResult {
  long code = 0;
  long data = 0;                    // the value for pData
  std::optional<std::string> text;  // the text for pString; nothing leaves it as passed
};

struct CashCountsResult {
  long code = 0;
  std::string counts;  // on success
  bool discrepancy = false;
};

// The money, the state and the control surface's settings, as its "state" answers them.
struct Snapshot {
  std::string stock;
  std::string escrow;
  std::string exit;
  std::string cashbox;
  long deposit_status = 0;
  long device_status = 0;
  std::string state;  // "closed", "open", "claimed" or "enabled"
  bool claimed = false;
  bool realtime = true;  // the RealTimeDataEnabled that Open gives
  ChangeMaker change = ChangeMaker::kFull;
  bool pump = false;
};

// At most this many items in the escrow of one deposit (counted and waiting).
inline constexpr long long kEscrowCapacity = 300;

// A burst of numbered events, as the control surface's `burst` answers it.
struct BurstState {
  // How many of its events the instance's delivery thread has taken so far (each fired to the
  // sinks advised at that moment, to none while none is).
  uint64_t fired = 0;
  // Whether it goes on: events are still to come.
  bool running = false;
};

// The longest timed burst, in milliseconds.
inline constexpr long kMaxBurstMs = 600000;

// How many calls each member has had, in the order of Member.
using CallCounts = std::array<uint64_t, kMemberCount>;

class Device {
 public:
  Device();
  ~Device();

  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Instances. `waker` is told when the instance's queue has something; it must stay valid until
  // Detach returns. Detaching releases the instance's claim.
  InstanceId Attach(EventWaker* waker);
  void Detach(InstanceId id);

  // The OPOS methods. Each sets the instance's ResultCode and ResultCodeExtended and returns the
  // result code; a state error is a result code like any other.
  long Open(InstanceId id, const std::string& device_name);
  long Close(InstanceId id);
  // Waits through `waiter` while another instance holds the claim. A wait that ends early
  // (Waiter::End::kQuit) answers as the time-out would, unless the claim is free by then.
  long ClaimDevice(InstanceId id, long timeout, Waiter& waiter);
  // With a BlockingWaiter.
  long ClaimDevice(InstanceId id, long timeout);
  long ReleaseDevice(InstanceId id);
  long CheckHealth(InstanceId id, long level);
  long ClearInput(InstanceId id);
  DirectIOResult DirectIO(InstanceId id, long command, long data, const std::string& text);
  CashCountsResult ReadCashCounts(InstanceId id);
  long DispenseCash(InstanceId id, const std::string& cash_counts);
  long DispenseChange(InstanceId id, long amount);
  long BeginDeposit(InstanceId id);
  long FixDeposit(InstanceId id);
  long EndDeposit(InstanceId id, long success);
  long PauseDeposit(InstanceId id, long control);
  long AdjustCashCounts(InstanceId id, const std::string& cash_counts);
  // A method of the control that the device does not support (the statistics and firmware ones):
  // E_CLOSED while closed, else E_ILLEGAL.
  long UnsupportedMethod(InstanceId id);

  // Properties. A read never changes ResultCode; a put sets it (and ResultCodeExtended to 0).
  PropertyValue Get(InstanceId id, Member member) const;
  void Put(InstanceId id, Member member, const PropertyValue& value);

  // A call answered with an injected OPOS result, without effect: ResultCode and
  // ResultCodeExtended are set; returns `code`.
  long AnswerInjected(InstanceId id, long code, long extended);

  // The next event that the instance may deliver now, taken out of its queue.
  std::optional<Event> TakeEvent(InstanceId id);

  // The instance that holds the claim; 0 when none does.
  InstanceId ClaimHolder() const;

  // Injections.
  std::optional<Fault> TakeFault(Member member, bool call_has_result_code);
  // The delay of this call of `member`. Every call of a member that got past its argument checks
  // asks for it once, first, so this is also where the member's calls are counted.
  long Delay(Member member);

  // The control surface: what a person does at the till and what a test sets. Each returns an
  // empty text when done, or what was expected when refused (and then nothing changed).
  std::string Insert(const std::vector<Item>& items);
  std::string SetStock(const std::vector<Item>& items);
  std::string TakeExit(Counts* taken);
  std::string Jam();
  std::string ClearJam();
  std::string OpenCashBox();
  std::string CloseCashBox();
  std::string EmptyCashBox(Counts* taken);
  std::string SetFault(Member member, const Fault& fault);
  void ClearFaults();
  std::string SetDelay(Member member, long milliseconds);
  void SetRealisticDelays();
  void ZeroDelays();
  // The text of DirectIO 10; nothing gives back the text made from the device's state.
  void SetStatusText(std::optional<std::string> text);
  // A burst of StatusUpdateEvents with Data `first`, `first` + 1, ... for the instance that holds
  // the claim (enabled): `count` of them, or (StartTimedBurst) as many as its delivery thread takes
  // in `milliseconds` from now. It replaces a burst still running, and ends when done, at `burst
  // stop`, at `reset`, when the instance releases the claim or detaches, or when the next number
  // would pass the largest long. Refused (an error text) without an enabled holder, for a count
  // below 1, a time outside 1 to kMaxBurstMs, or numbers that would pass the largest long.
  std::string StartBurst(long count, long first);
  std::string StartTimedBurst(long milliseconds, long first);
  // Ends the burst; what it had fired.
  BurstState StopBurst();
  BurstState Burst() const;
  // The member calls counted since the device was made, the last reset or ClearCallCounts.
  CallCounts Calls() const;
  void ClearCallCounts();
  // The RealTimeDataEnabled that Open gives an instance from now on (true at the start).
  void SetRealTimeAtOpen(bool on);
  // How DispenseChange finds the change from now on (kFull at the start).
  void SetChangeMaker(ChangeMaker maker);
  // Whether member calls pump their thread's messages while they wait (false at the start). The
  // device only keeps the setting; the COM layer waits accordingly.
  void SetPumping(bool on);
  bool Pumping() const;
  // The starting float, empty escrow, exit and cash box, no deposit, jam, supply, faults, delays or
  // burst, the cash box in, every queue emptied, the call counts zero, the settings at their start
  // (real-time data on, the full change search, no pumping). Instances stay open, claimed and
  // enabled, and keep their own RealTimeDataEnabled.
  void Reset();
  Snapshot State() const;

 private:
  struct Instance {
    EventWaker* waker = nullptr;
    bool open = false;
    bool enabled = false;
    bool data_event_enabled = false;
    bool freeze_events = false;
    long result_code = 0;
    long result_code_extended = 0;
    long open_result = 0;
    long current_exit = 1;
    bool real_time_data_enabled = true;
    long binary_conversion = 0;
    std::string check_health_text;
    std::deque<Event> events;
  };

  enum class Need { kOpen, kClaim, kEnable };

  // Everything below runs with mutex_ held.
  void ResetLocked();
  Instance* Find(InstanceId id);
  const Instance* Find(InstanceId id) const;
  Instance* Holder();
  // Whether an instance holds the claim and is enabled.
  bool HolderEnabled() const;
  // kSuccess, or the state error for a call that needs `need`.
  long Check(InstanceId id, const Instance& instance, Need need) const;
  // The instance `id` when it may make a call that needs `need`; else null, with the call's result
  // in *refusal: kIllegal for an instance that is gone, else Check's error, recorded on it.
  Instance* Caller(InstanceId id, Need need, long* refusal);
  // Caller for a member that acts on a deposit in `status`: also null when the device is jammed
  // (kFailure) or the deposit is in another status (kIllegal).
  Instance* DepositCaller(InstanceId id, long status, long* refusal);
  static long Finish(Instance& instance, long code, long extended = 0);

  void QueueEvent(const Event& event);
  void QueueStatus(long status);
  void WakeIfPending(Instance& instance);
  bool DataEventWaiting(const Instance& instance) const;
  void DropDataEvents();

  long EmptyStatus() const;
  long FullStatus() const;
  long DeviceStatus() const;
  // Queues the status updates for the fill levels that changed since they were last reported.
  void ReportStatus();
  // The part of `counts` that would not fit the stock.
  Counts Overflow(const Counts& counts) const;
  // Into the stock up to capacity, the rest into the cash box (which the caller checked is in).
  void Store(const Counts& counts);

  // The deposit.
  bool DepositRunning() const;
  void CountNextItem();
  // Counts every item still waiting, without a DataEvent, and brings DepositAmount and
  // DepositCounts up to date.
  void CountAllWaiting();
  // DepositAmount and DepositCounts as the counted items of the running deposit.
  void PublishDeposit();
  // Gives the items still waiting to be counted back through the exit.
  void ReturnWaitingItems();
  Counts Escrow() const;  // counted and waiting
  // Gives the escrow back through the exit and ends the deposit; returns what was given back.
  Counts ReturnDeposit();
  long BeginDepositLocked(InstanceId id, Instance& instance);
  long Dispense(Instance& instance, const Counts& counts);
  long DispenseChangeLocked(InstanceId id, Instance& instance, long amount);
  long DispenseCashLocked(InstanceId id, Instance& instance, const std::string& cash_counts);
  void ReleaseClaim(InstanceId id, Instance& instance);
  std::string StatusText() const;
  std::string StateText() const;
  // The burst's next event for instance `id`, when it has one for it now.
  std::optional<Event> NextBurstEvent(InstanceId id);
  void EndBurstOf(InstanceId id);

  mutable std::mutex mutex_;
  // The waiters of the ClaimDevice calls waiting now; a release wakes them all.
  std::vector<Waiter*> claim_waiters_;
  void WakeClaimWaiters();
  std::map<InstanceId, Instance> instances_;
  InstanceId next_id_ = 1;
  InstanceId holder_ = 0;

  Counts stock_{};
  Counts exit_{};
  Counts cashbox_{};
  Counts escrow_{};          // counted items of the running deposit
  std::deque<size_t> hopper_;  // inserted items of the running deposit, not yet counted
  Counts deposit_counts_{};  // DepositCounts: the counted items of the last deposit, as reported
  long long deposit_amount_ = 0;
  bool deposit_real_time_ = true;  // the running deposit reports each counted item
  long deposit_status_ = 0;
  long deposit_status_before_jam_ = 0;
  bool paused_ = false;
  bool jammed_ = false;
  bool cashbox_out_ = false;
  bool supplying_ = false;
  Counts supplied_{};  // supply counts since they were last cleared
  long reported_empty_ = 0;
  long reported_full_ = 0;
  std::optional<std::string> status_text_;
  Injections injections_;
  CallCounts calls_{};
  bool realtime_at_open_ = true;
  ChangeMaker change_maker_ = ChangeMaker::kFull;
  bool pumping_ = false;

  struct BurstRun {
    InstanceId target = 0;
    bool running = false;
    bool timed = false;
    long left = 0;  // a counted burst's events still to come
    std::chrono::steady_clock::time_point deadline{};
    long next = 0;
    uint64_t fired = 0;
  };
  BurstRun burst_;
  // With the lock held: `run` aimed at the claim's holder and started, or why not.
  std::string StartBurstLocked(BurstRun run);
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_DEVICE_H_
