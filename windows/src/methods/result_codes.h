// The OPOS result codes the methods look at, and the rules by which a failed call's code becomes
// the code the app receives.
#ifndef TORVANE_WINDOWS_SRC_METHODS_RESULT_CODES_H_
#define TORVANE_WINDOWS_SRC_METHODS_RESULT_CODES_H_

#include "device/cash_changer_control.h"

namespace torvane {

inline constexpr long kOposSuccess = 0;
inline constexpr long kOposIllegal = 106;   // also: the control is already open
inline constexpr long kOposExtended = 114;  // the vendor's code is in ResultCodeExtended

// Extended codes the methods answer by name.
inline constexpr long kOverDispense = 201;             // traced as "OPOS_ECHAN_OVERDISPENSE"
inline constexpr long kOver = 204;                     // traced as "OPOS_ECHAN_OVER"
inline constexpr long kSetErrors[] = {206, 207, 215};  // traced as "OPOS_ECHAN_SETERROR"
inline constexpr long kClearInputRestored = 225;       // "errorRestore" answers it as it is

// Whether an extended code is one of the set errors.
inline bool IsSetError(long extended) {
  for (long code : kSetErrors) {
    if (extended == code) return true;
  }
  return false;
}

// The code to answer for a call that failed with `failed_result`, given the code the control
// reports for it afterwards: a failure never reads as success, so a report of 0 gives the failed
// call's own result code.
inline long FailureCode(long reported, long failed_result) {
  return reported != kOposSuccess ? reported : failed_result;
}

// A failed call's result, with 114 replaced by the extended code (read now).
inline long ExtendedIf114(CashChangerControl& control, long failed_result) {
  if (failed_result != kOposExtended) return failed_result;
  return FailureCode(control.GetResultCodeExtended(), failed_result);
}

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_METHODS_RESULT_CODES_H_
