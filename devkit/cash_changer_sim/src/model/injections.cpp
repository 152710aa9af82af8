// Arming and taking faults; the delay table.
#include "model/injections.h"

namespace cash_changer_sim {
namespace {

// Keeps one fault slot and one delay per member, in arrays indexed by the member's enum value,
// which must therefore stay below kMemberCount. A fault is used up by the TakeFault call that
// returns it, while a delay stays until it is set again or zeroed. The delays are only stored and
// looked up here; waiting is left to the caller.
size_t Index(Member member) { return static_cast<size_t>(member); }

struct RealisticDelay {
  Member member;
  long milliseconds;
};

// Engineering estimates for a retail recycler, not measurements.
constexpr RealisticDelay kRealisticDelays[] = {
    {Member::kOpen, 300},          {Member::kClaimDevice, 200},
    {Member::kDeviceEnabled, 1500}, {Member::kCheckHealth, 2000},
    {Member::kDirectIO, 1000},     {Member::kReadCashCounts, 200},
    {Member::kDispenseChange, 3000}, {Member::kDispenseCash, 3000},
    {Member::kBeginDeposit, 500},  {Member::kFixDeposit, 1000},
    {Member::kEndDeposit, 2000},   {Member::kPauseDeposit, 300},
    {Member::kAdjustCashCounts, 300}, {Member::kReleaseDevice, 200},
    {Member::kClose, 200},
};

}  // namespace

std::string Injections::SetFault(Member member, const Fault& fault) {
  const MemberInfo& info = Info(member);
  // Only kProperty is refused: a kReadWrite property can take an OPOS fault because setting it
  // yields a result code.
  if (fault.kind == Fault::Kind::kOpos && info.kind == MemberKind::kProperty) {
    return std::string(info.name) +
           " is read-only and has no result code; expected 'fail " + info.name +
           " com HRESULT'";
  }
  // Arming a member again replaces its earlier fault; faults do not queue up.
  faults_[Index(member)] = fault;
  return std::string();
}

std::optional<Fault> Injections::TakeFault(Member member, bool call_has_result_code) {
  std::optional<Fault>& armed = faults_[Index(member)];
  if (!armed) return std::nullopt;
  if (armed->kind == Fault::Kind::kOpos && !call_has_result_code) return std::nullopt;
  // armed refers to the slot itself, so the fault must be copied before reset empties it.
  std::optional<Fault> taken = armed;
  armed.reset();
  return taken;
}

void Injections::ClearFaults() { faults_.fill(std::nullopt); }

std::string Injections::SetDelay(Member member, long milliseconds) {
  // Both ends are allowed: 60000 is accepted, 60001 refused and the old delay kept.
  if (milliseconds < 0 || milliseconds > kMaxDelayMs) {
    return "expected a delay of 0 to " + std::to_string(kMaxDelayMs) + " ms";
  }
  delays_[Index(member)] = milliseconds;
  return std::string();
}

long Injections::Delay(Member member) const { return delays_[Index(member)]; }

void Injections::SetRealisticDelays() {
  // Clears delays set earlier for members the table does not list, which the loop would leave in
  // place.
  delays_.fill(0);
  for (const RealisticDelay& delay : kRealisticDelays) {
    delays_[Index(delay.member)] = delay.milliseconds;
  }
}

void Injections::ZeroDelays() { delays_.fill(0); }

}  // namespace cash_changer_sim
