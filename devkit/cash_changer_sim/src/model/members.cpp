// The member table.
#include "model/members.h"

#include "model/ascii_case.h"

namespace cash_changer_sim {
namespace {

using K = MemberKind;
using T = ValueType;
using M = Member;

}  // namespace

// Builds the table on the first call and returns the same one ever after. A function-local static
// is initialized once even when several threads arrive together, and it is ready for callers that
// run during static initialization elsewhere. The vector is const and never resized, so references
// and pointers to its rows stay valid while the program runs.
const std::vector<MemberInfo>& Members() {
  // Rows must stand in the order of the Member enumerators, one for each and none for kCount,
  // because Info uses the enumerator as the row number. A new member therefore needs its
  // enumerator and its row at the same position; a row out of place would make Info describe the
  // wrong member for it and possibly for those after it. The DISPIDs play no part in the order:
  // AsyncMode (50) follows CapUpdateStatistics (211). Parameters are listed first to last, so
  // DirectIO takes its command by value, then the data and the text by reference, since both can
  // come back changed.
  static const std::vector<MemberInfo> members = {
      {M::kCapPowerReporting, "CapPowerReporting", 12, K::kProperty, T::kLong, {}},
      {M::kCheckHealthText, "CheckHealthText", 13, K::kProperty, T::kString, {}},
      {M::kClaimed, "Claimed", 14, K::kProperty, T::kBool, {}},
      {M::kDataCount, "DataCount", 15, K::kProperty, T::kLong, {}},
      {M::kDataEventEnabled, "DataEventEnabled", 16, K::kReadWrite, T::kBool, {}},
      {M::kDeviceEnabled, "DeviceEnabled", 17, K::kReadWrite, T::kBool, {}},
      {M::kFreezeEvents, "FreezeEvents", 18, K::kReadWrite, T::kBool, {}},
      {M::kPowerNotify, "PowerNotify", 20, K::kReadWrite, T::kLong, {}},
      {M::kPowerState, "PowerState", 21, K::kProperty, T::kLong, {}},
      {M::kResultCode, "ResultCode", 22, K::kProperty, T::kLong, {}},
      {M::kResultCodeExtended, "ResultCodeExtended", 23, K::kProperty, T::kLong, {}},
      {M::kState, "State", 24, K::kProperty, T::kLong, {}},
      {M::kOpenResult, "OpenResult", 49, K::kProperty, T::kLong, {}},
      {M::kControlObjectDescription, "ControlObjectDescription", 201, K::kProperty, T::kString, {}},
      {M::kControlObjectVersion, "ControlObjectVersion", 202, K::kProperty, T::kLong, {}},
      {M::kDeviceDescription, "DeviceDescription", 203, K::kProperty, T::kString, {}},
      {M::kDeviceName, "DeviceName", 204, K::kProperty, T::kString, {}},
      {M::kServiceObjectDescription, "ServiceObjectDescription", 205, K::kProperty, T::kString, {}},
      {M::kServiceObjectVersion, "ServiceObjectVersion", 206, K::kProperty, T::kLong, {}},
      {M::kBinaryConversion, "BinaryConversion", 207, K::kReadWrite, T::kLong, {}},
      {M::kCapCompareFirmwareVersion, "CapCompareFirmwareVersion", 208, K::kProperty, T::kBool, {}},
      {M::kCapStatisticsReporting, "CapStatisticsReporting", 209, K::kProperty, T::kBool, {}},
      {M::kCapUpdateFirmware, "CapUpdateFirmware", 210, K::kProperty, T::kBool, {}},
      {M::kCapUpdateStatistics, "CapUpdateStatistics", 211, K::kProperty, T::kBool, {}},
      {M::kAsyncMode, "AsyncMode", 50, K::kReadWrite, T::kBool, {}},
      {M::kAsyncResultCode, "AsyncResultCode", 51, K::kProperty, T::kLong, {}},
      {M::kAsyncResultCodeExtended, "AsyncResultCodeExtended", 52, K::kProperty, T::kLong, {}},
      {M::kCapDiscrepancy, "CapDiscrepancy", 53, K::kProperty, T::kBool, {}},
      {M::kCapEmptySensor, "CapEmptySensor", 54, K::kProperty, T::kBool, {}},
      {M::kCapFullSensor, "CapFullSensor", 55, K::kProperty, T::kBool, {}},
      {M::kCapNearEmptySensor, "CapNearEmptySensor", 56, K::kProperty, T::kBool, {}},
      {M::kCapNearFullSensor, "CapNearFullSensor", 57, K::kProperty, T::kBool, {}},
      {M::kCurrencyCashList, "CurrencyCashList", 58, K::kProperty, T::kString, {}},
      {M::kCurrencyCode, "CurrencyCode", 59, K::kReadWrite, T::kString, {}},
      {M::kCurrencyCodeList, "CurrencyCodeList", 60, K::kProperty, T::kString, {}},
      {M::kCurrentExit, "CurrentExit", 61, K::kReadWrite, T::kLong, {}},
      {M::kDeviceExits, "DeviceExits", 62, K::kProperty, T::kLong, {}},
      {M::kDeviceStatus, "DeviceStatus", 63, K::kProperty, T::kLong, {}},
      {M::kExitCashList, "ExitCashList", 64, K::kProperty, T::kString, {}},
      {M::kFullStatus, "FullStatus", 65, K::kProperty, T::kLong, {}},
      {M::kCapDeposit, "CapDeposit", 80, K::kProperty, T::kBool, {}},
      {M::kCapDepositDataEvent, "CapDepositDataEvent", 81, K::kProperty, T::kBool, {}},
      {M::kCapPauseDeposit, "CapPauseDeposit", 82, K::kProperty, T::kBool, {}},
      {M::kCapRepayDeposit, "CapRepayDeposit", 83, K::kProperty, T::kBool, {}},
      {M::kDepositAmount, "DepositAmount", 84, K::kProperty, T::kLong, {}},
      {M::kDepositCashList, "DepositCashList", 85, K::kProperty, T::kString, {}},
      {M::kDepositCodeList, "DepositCodeList", 86, K::kProperty, T::kString, {}},
      {M::kDepositCounts, "DepositCounts", 87, K::kProperty, T::kString, {}},
      {M::kDepositStatus, "DepositStatus", 88, K::kProperty, T::kLong, {}},
      {M::kCapJamSensor, "CapJamSensor", 89, K::kProperty, T::kBool, {}},
      {M::kCapRealTimeData, "CapRealTimeData", 90, K::kProperty, T::kBool, {}},
      {M::kCurrentService, "CurrentService", 91, K::kReadWrite, T::kLong, {}},
      {M::kRealTimeDataEnabled, "RealTimeDataEnabled", 92, K::kReadWrite, T::kBool, {}},
      {M::kServiceCount, "ServiceCount", 93, K::kProperty, T::kLong, {}},
      {M::kServiceIndex, "ServiceIndex", 94, K::kProperty, T::kLong, {}},
      {M::kCheckHealth, "CheckHealth", 31, K::kMethod, T::kLong, {T::kLong}},
      {M::kClaimDevice, "ClaimDevice", 32, K::kMethod, T::kLong, {T::kLong}},
      {M::kClearInput, "ClearInput", 33, K::kMethod, T::kLong, {}},
      {M::kClose, "Close", 35, K::kMethod, T::kLong, {}},
      {M::kDirectIO, "DirectIO", 36, K::kMethod, T::kLong, {T::kLong, T::kLongRef, T::kStringRef}},
      {M::kOpen, "Open", 37, K::kMethod, T::kLong, {T::kString}},
      {M::kReleaseDevice, "ReleaseDevice", 38, K::kMethod, T::kLong, {}},
      {M::kDispenseCash, "DispenseCash", 70, K::kMethod, T::kLong, {T::kString}},
      {M::kDispenseChange, "DispenseChange", 71, K::kMethod, T::kLong, {T::kLong}},
      {M::kReadCashCounts, "ReadCashCounts", 72, K::kMethod, T::kLong, {T::kStringRef, T::kBoolRef}},
      {M::kBeginDeposit, "BeginDeposit", 73, K::kMethod, T::kLong, {}},
      {M::kEndDeposit, "EndDeposit", 74, K::kMethod, T::kLong, {T::kLong}},
      {M::kFixDeposit, "FixDeposit", 75, K::kMethod, T::kLong, {}},
      {M::kPauseDeposit, "PauseDeposit", 76, K::kMethod, T::kLong, {T::kLong}},
      {M::kAdjustCashCounts, "AdjustCashCounts", 77, K::kMethod, T::kLong, {T::kString}},
      {M::kCompareFirmwareVersion, "CompareFirmwareVersion", 212, K::kMethod, T::kLong,
       {T::kString, T::kLongRef}},
      {M::kResetStatistics, "ResetStatistics", 213, K::kMethod, T::kLong, {T::kString}},
      {M::kRetrieveStatistics, "RetrieveStatistics", 214, K::kMethod, T::kLong, {T::kStringRef}},
      {M::kUpdateFirmware, "UpdateFirmware", 215, K::kMethod, T::kLong, {T::kString}},
      {M::kUpdateStatistics, "UpdateStatistics", 216, K::kMethod, T::kLong, {T::kString}},
  };
  return members;
}

// Finds the row by position, without a search: kClaimed is the third enumerator, value 2, and its
// row is Members()[2]. The index is not checked, so `member` must be a real member; kCount would
// be one past the last row.
const MemberInfo& Info(Member member) { return Members()[static_cast<size_t>(member)]; }

// Searches row by row, because the DISPIDs have gaps and are not in ascending order, so they can
// be neither an index nor the key of a binary search. For example, 71 gives the DispenseChange
// row, while 19, which lies in a gap between FreezeEvents and PowerNotify, gives null. Callers
// must test for null before using the row.
const MemberInfo* FindByDispid(long dispid) {
  for (const MemberInfo& info : Members()) {
    // `info` is a reference to the row in the static table, so its address outlives this call.
    // With a loop variable held by value the returned pointer would dangle.
    if (info.dispid == dispid) return &info;
  }
  return nullptr;
}

// Serves names that arrive as text, where the spelling may differ in case: "dispensechange" finds
// the row of DispenseChange. The result is the table's own row, so its `name` has the table's
// spelling and not the caller's, and its `member` is the value to pass on to Info or to the fault
// and delay setters.
const MemberInfo* FindByName(std::string_view name) {
  for (const MemberInfo& info : Members()) {
    if (SameIgnoringCase(info.name, name)) return &info;
  }
  // An unknown name is an ordinary outcome and not an error here; what to answer is left to the
  // caller.
  return nullptr;
}

}  // namespace cash_changer_sim
