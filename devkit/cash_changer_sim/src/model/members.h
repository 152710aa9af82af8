// The control's members: every property and method that the simulated control answers by name,
// with its DISPID, its kind and its types. The COM layer dispatches on this table; the control
// surface names members from it ("fail DispenseChange 114 201", "delay FixDeposit 500").
//
// DISPIDs are the standard control's where the device category's facts give them; the members
// they do not number (the descriptions and versions, BinaryConversion, the statistics and firmware
// members) are numbered from 201. Every member of the current CashChanger control is here: the
// ones the device models, and the ones it only answers (a capability it lacks reads false, a
// method it lacks answers E_ILLEGAL).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_MEMBERS_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_MEMBERS_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace cash_changer_sim {

enum class MemberKind {
  kMethod,        // called with DISPATCH_METHOD; answers a long, the OPOS result code
  kProperty,      // read only
  kReadWrite,     // read and written
};

// A property's value, or a method's parameter.
enum class ValueType {
  kLong,       // VT_I4
  kBool,       // VT_BOOL
  kString,     // VT_BSTR
  kLongRef,    // VT_BYREF|VT_I4, in/out
  kStringRef,  // VT_BYREF|VT_BSTR, in/out
  kBoolRef,    // VT_BYREF|VT_BOOL, in/out
};

enum class Member {
  // Common properties.
  kCapPowerReporting,
  kCheckHealthText,
  kClaimed,
  kDataCount,
  kDataEventEnabled,
  kDeviceEnabled,
  kFreezeEvents,
  kPowerNotify,
  kPowerState,
  kResultCode,
  kResultCodeExtended,
  kState,
  kOpenResult,
  kControlObjectDescription,
  kControlObjectVersion,
  kDeviceDescription,
  kDeviceName,
  kServiceObjectDescription,
  kServiceObjectVersion,
  kBinaryConversion,
  kCapCompareFirmwareVersion,
  kCapStatisticsReporting,
  kCapUpdateFirmware,
  kCapUpdateStatistics,
  // Cash changer properties.
  kAsyncMode,
  kAsyncResultCode,
  kAsyncResultCodeExtended,
  kCapDiscrepancy,
  kCapEmptySensor,
  kCapFullSensor,
  kCapNearEmptySensor,
  kCapNearFullSensor,
  kCurrencyCashList,
  kCurrencyCode,
  kCurrencyCodeList,
  kCurrentExit,
  kDeviceExits,
  kDeviceStatus,
  kExitCashList,
  kFullStatus,
  kCapDeposit,
  kCapDepositDataEvent,
  kCapPauseDeposit,
  kCapRepayDeposit,
  kDepositAmount,
  kDepositCashList,
  kDepositCodeList,
  kDepositCounts,
  kDepositStatus,
  kCapJamSensor,
  kCapRealTimeData,
  kCurrentService,
  kRealTimeDataEnabled,
  kServiceCount,
  kServiceIndex,
  // Methods.
  kCheckHealth,
  kClaimDevice,
  kClearInput,
  kClose,
  kDirectIO,
  kOpen,
  kReleaseDevice,
  kDispenseCash,
  kDispenseChange,
  kReadCashCounts,
  kBeginDeposit,
  kEndDeposit,
  kFixDeposit,
  kPauseDeposit,
  kAdjustCashCounts,
  kCompareFirmwareVersion,
  kResetStatistics,
  kRetrieveStatistics,
  kUpdateFirmware,
  kUpdateStatistics,
  kCount,
};

inline constexpr size_t kMemberCount = static_cast<size_t>(Member::kCount);

struct MemberInfo {
  Member member;
  const char* name;
  long dispid;
  MemberKind kind;
  ValueType type;                  // a property's value; kLong for a method
  std::vector<ValueType> params;   // a method's parameters, first to last
};

// In the order of Member.
const std::vector<MemberInfo>& Members();
const MemberInfo& Info(Member member);
// By DISPID; null when none has it.
const MemberInfo* FindByDispid(long dispid);
// By name, ignoring ASCII case as a dispatcher compares names; null when none has it.
const MemberInfo* FindByName(std::string_view name);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_MEMBERS_H_
