// The members of the cash changer control that the plugin calls, and the names under which each is
// looked up (GetIDsOfNames) and named in a failure. The enum and the name table are kept in step by
// a compile-time check: each name entry says which member it is.
#ifndef TORVANE_WINDOWS_SRC_DEVICE_CONTROL_MEMBERS_H_
#define TORVANE_WINDOWS_SRC_DEVICE_CONTROL_MEMBERS_H_

#include <cstddef>
#include <iterator>

namespace torvane {

enum class ControlMember : size_t {
  kOpenResult,
  kClaimed,
  kDeviceEnabled,
  kFreezeEvents,
  kDataEventEnabled,
  kResultCode,
  kResultCodeExtended,
  kCurrentExit,
  kDepositAmount,
  kOpen,
  kClaimDevice,
  kReleaseDevice,
  kClose,
  kCheckHealth,
  kDirectIO,
  kReadCashCounts,
  kDispenseCash,
  kDispenseChange,
  kBeginDeposit,
  kFixDeposit,
  kClearInput,
  kEndDeposit,
  kState,
  kCount,
};

inline constexpr size_t kControlMemberCount = static_cast<size_t>(ControlMember::kCount);

struct ControlMemberName {
  ControlMember member;
  const wchar_t* wide;   // for GetIDsOfNames
  const char* narrow;    // for a failure's message
};

// In the order of ControlMember.
inline constexpr ControlMemberName kControlMemberNames[] = {
    {ControlMember::kOpenResult, L"OpenResult", "OpenResult"},
    {ControlMember::kClaimed, L"Claimed", "Claimed"},
    {ControlMember::kDeviceEnabled, L"DeviceEnabled", "DeviceEnabled"},
    {ControlMember::kFreezeEvents, L"FreezeEvents", "FreezeEvents"},
    {ControlMember::kDataEventEnabled, L"DataEventEnabled", "DataEventEnabled"},
    {ControlMember::kResultCode, L"ResultCode", "ResultCode"},
    {ControlMember::kResultCodeExtended, L"ResultCodeExtended", "ResultCodeExtended"},
    {ControlMember::kCurrentExit, L"CurrentExit", "CurrentExit"},
    {ControlMember::kDepositAmount, L"DepositAmount", "DepositAmount"},
    {ControlMember::kOpen, L"Open", "Open"},
    {ControlMember::kClaimDevice, L"ClaimDevice", "ClaimDevice"},
    {ControlMember::kReleaseDevice, L"ReleaseDevice", "ReleaseDevice"},
    {ControlMember::kClose, L"Close", "Close"},
    {ControlMember::kCheckHealth, L"CheckHealth", "CheckHealth"},
    {ControlMember::kDirectIO, L"DirectIO", "DirectIO"},
    {ControlMember::kReadCashCounts, L"ReadCashCounts", "ReadCashCounts"},
    {ControlMember::kDispenseCash, L"DispenseCash", "DispenseCash"},
    {ControlMember::kDispenseChange, L"DispenseChange", "DispenseChange"},
    {ControlMember::kBeginDeposit, L"BeginDeposit", "BeginDeposit"},
    {ControlMember::kFixDeposit, L"FixDeposit", "FixDeposit"},
    {ControlMember::kClearInput, L"ClearInput", "ClearInput"},
    {ControlMember::kEndDeposit, L"EndDeposit", "EndDeposit"},
    {ControlMember::kState, L"State", "State"},
};

// Whether the name table has one entry per member, each at its member's index.
constexpr bool NamesFollowMembers() {
  if (std::size(kControlMemberNames) != kControlMemberCount) return false;
  for (size_t i = 0; i < kControlMemberCount; ++i) {
    if (static_cast<size_t>(kControlMemberNames[i].member) != i) return false;
  }
  return true;
}
static_assert(NamesFollowMembers(), "kControlMemberNames must list every ControlMember in order");

inline const ControlMemberName& NameOf(ControlMember member) {
  return kControlMemberNames[static_cast<size_t>(member)];
}

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_DEVICE_CONTROL_MEMBERS_H_
