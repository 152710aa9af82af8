// The rows of the method catalogue, one per method, as the README's method reference gives them.
#include "method_catalogue.h"

namespace catalogue {

// The table is built on the first call and shared by every later one. Rows are filled by position,
// in the order of Method's fields; the two bools, com_errors and traces_not_initialized, would
// swap without a compile error. For example, the kEndDeposit row reads one int32 key,
// "end_deposit", replies with an integer, has no error codes of its own, can answer "com_error",
// and without a control gives the not-initialized error with no trace line before it. The called
// line is spelled out in each row because it does not follow from the name: kSupplyCounts writes
// "getSupplyCounts called 。。".
const std::vector<Method>& Methods() {
  using F = ReplyForm;
  using W = WithoutControl;
  constexpr ArgumentKind kInt = ArgumentKind::kInt32;
  constexpr ArgumentKind kText = ArgumentKind::kString;
  constexpr ArgumentKind kBool = ArgumentKind::kBool;
  // Means no codes besides "com_error", which has its own field: a row can name no_errors and
  // still have com_errors true, as kOpenCashChanger does.
  const std::vector<std::string> no_errors;
  // Each row copies the list it names, so the static table does not depend on these locals after
  // the call returns.
  const std::vector<std::string> allocation = {"Memory allocation failed"};
  // name, keys, form, errors, com errors, without a control, traces not-initialized, called line
  static const std::vector<Method> methods = {
      {kOpenCashChanger, {}, F::kStatusMap, no_errors, true, W::kNotInitializedError, false,
       "openCashChange called 。。"},
      {kClaimDevice, {}, F::kInteger, no_errors, true, W::kNotInitializedError, false,
       "claimDevice called 。。"},
      {kCloseCashChanger, {}, F::kInteger, no_errors, true, W::kNotInitializedError, false,
       "closeCashChanger called 。。"},
      {kGetPlatformVersion, {}, F::kPlatformVersion, no_errors, false, W::kRuns, false, nullptr},

      {kStartDeposit, {}, F::kStatusMap, no_errors, true, W::kNotInitializedError, false,
       "startDeposit called 。。"},
      {kDepositAmount, {}, F::kInteger, no_errors, true, W::kNotInitializedError, false,
       "DepositAmount called 。。"},
      {kFixDeposit, {}, F::kInteger, no_errors, true, W::kNotInitializedError, false,
       "fixDeposit called 。。"},
      {kEndDeposit, {{"end_deposit", kInt}}, F::kInteger, no_errors, true,
       W::kNotInitializedError, false, "endDeposit called 。。"},
      {kDepositRepay, {}, F::kInteger, no_errors, true, W::kNotInitializedError, false,
       "depositRepay called .."},

      {kDispenseChange, {{"dispense", kInt}}, F::kStatusMap, no_errors, true,
       W::kNotInitializedStatusMap, false, "dispenseChange called 。。"},
      {kDispenseCash, {{"cashCounts", kText}}, F::kStatusMap, no_errors, true,
       W::kNotInitializedStatusMap, false, "dispenseCash called 。。"},

      {kGetCashBalance, {}, F::kStatusMap, no_errors, true, W::kNotInitializedStatusMap, false,
       "getCashBalance called 。。"},
      {kCollectAll, {{"Bill", kInt}, {"Coin", kInt}}, F::kInteger, no_errors, true,
       W::kNotInitializedError, false, "collectAll called 。。"},

      {kCheckChangerStatus, {}, F::kInteger, no_errors, true, W::kNotInitializedInteger, true,
       "checkChangerStatus called 。。"},
      {kChangerDiStatus,
       {{"pData", kInt}},
       F::kString,
       {"Cash Changer Status no response", "param error", "Memory allocation failed"},
       true,
       W::kNotInitializedError,
       false,
       "changer_di_status called 。。"},
      {kSupplyCounts, {{"pData", kInt}}, F::kStatusMap, no_errors, true, W::kNotInitializedError,
       false, "getSupplyCounts called 。。"},
      {kStartSupply, {}, F::kInteger, no_errors, true, W::kNotInitializedError, false,
       "startSupply called 。。"},
      {kCountClear, {}, F::kInteger, allocation, true, W::kNotInitializedError, false,
       "countClear called 。。"},
      {kReset, {}, F::kInteger, allocation, true, W::kNotInitializedError, false,
       "reset called 。。"},
      {kErrorRestore, {}, F::kInteger, no_errors, true, W::kNotInitializedError, false,
       "errorRestore called 。。"},

      {kBeginDepositOutside, {}, F::kInteger, no_errors, true, W::kNotInitializedError, false,
       "beginDepositOutside called 。。"},
      {kDispenseChangeOutside, {{"count", kInt}}, F::kInteger, no_errors, true,
       W::kNotInitializedInteger, false, "dispenseChangeOutside called 。。"},
      {kDispenseCashOutside, {{"cashInfo", kText}}, F::kInteger, no_errors, true,
       W::kNotInitializedInteger, false, "dispenseCashOutside called 。。"},
      {kBeginCashReturn, {}, F::kInteger, no_errors, true, W::kNotInitializedError, false,
       "beginCashReturn called 。。"},

      // Works without a control: it tries to create one on the thread it moves to.
      {kUseDeviceThread, {{"enabled", kBool}}, F::kEmpty, {"param error", "device_open"}, true,
       W::kRuns, false, "useDeviceThread called"},

      {kSetEventsListener, {}, F::kEmpty, no_errors, false, W::kRuns, false, nullptr},
      {kRemoveEventsListener, {}, F::kEmpty, no_errors, false, W::kRuns, false, nullptr},
  };
  // The table is static and const, so references and pointers to its rows stay valid between
  // calls.
  return methods;
}

// Scans the rows in table order and returns the first match, so a second row with the same name
// would never be found here.
const Method* Find(const std::string& name) {
  for (const Method& method : Methods()) {
    // Compares the characters, not the pointers, and the whole length: "reset" finds its row,
    // while "Reset" and "reset " do not. The pointer returned is to the shared row itself, which
    // the caller does not own.
    if (name == method.name) return &method;
  }
  // An unknown or empty name ends here, so a caller must test for null before reading the row.
  return nullptr;
}

}  // namespace catalogue
