// The catalogue of the channel's methods, as the tests state them: for each method of the channel
// "torvane", its name, the argument keys it reads and their kinds, the form of its replies, its
// reply when the plugin holds no control, and the "called" line it writes first on standard error.
// It is the tests' own statement of the README's method reference, written apart from the
// plugin's method table (windows/src/methods, each file's kMethods), so that each checks the other.
//
// Tests name a method through the constants below. A method's name stands quoted only here and in
// the tests of that method's own behaviour; a test that calls a method as a step (opening the
// device before its own subject), or sweeps over every method, takes the name from here.
//
// Adding a method is one row here (with its constant), one row in the plugin's method table, and
// the method's own tests. The tables over every method take it from this catalogue: the
// dispatcher's replies without a control, the argument and null-argument sweeps, the COM-failure
// sweep, the command's replies without a device, the fuzzers' methods. Where a sweep needs what
// only the method's own behaviour says (the trace lines of its param errors, a path through its
// control calls, its reply without a control when it needs none), it fails, naming the method,
// until its row there is written.
#ifndef TORVANE_TESTS_SUPPORT_METHOD_CATALOGUE_H_
#define TORVANE_TESTS_SUPPORT_METHOD_CATALOGUE_H_

#include <string>
#include <vector>

namespace catalogue {

// Opening and closing.
inline constexpr char kOpenCashChanger[] = "openCashChanger";
inline constexpr char kClaimDevice[] = "claimDevice";
inline constexpr char kCloseCashChanger[] = "closeCashChanger";
inline constexpr char kGetPlatformVersion[] = "getPlatformVersion";
// Deposit.
inline constexpr char kStartDeposit[] = "startDeposit";
inline constexpr char kDepositAmount[] = "depositAmount";
inline constexpr char kFixDeposit[] = "fixDeposit";
inline constexpr char kEndDeposit[] = "endDeposit";
inline constexpr char kDepositRepay[] = "depositRepay";
// Dispense.
inline constexpr char kDispenseChange[] = "dispenseChange";
inline constexpr char kDispenseCash[] = "dispenseCash";
// Cash held.
inline constexpr char kGetCashBalance[] = "getCashBalance";
inline constexpr char kCollectAll[] = "collectAll";
// Status and supply.
inline constexpr char kCheckChangerStatus[] = "checkChangerStatus";
inline constexpr char kChangerDiStatus[] = "changer_di_status";
inline constexpr char kSupplyCounts[] = "supplyCounts";
inline constexpr char kStartSupply[] = "startSupply";
inline constexpr char kCountClear[] = "countClear";
inline constexpr char kReset[] = "reset";
inline constexpr char kErrorRestore[] = "errorRestore";
// Vendor DirectIO and the outside mode.
inline constexpr char kBeginDepositOutside[] = "beginDepositOutside";
inline constexpr char kDispenseChangeOutside[] = "dispenseChangeOutside";
inline constexpr char kDispenseCashOutside[] = "dispenseCashOutside";
inline constexpr char kBeginCashReturn[] = "beginCashReturn";
// Where the control lives.
inline constexpr char kUseDeviceThread[] = "useDeviceThread";
// The event listener.
inline constexpr char kSetEventsListener[] = "setEventsListener";
inline constexpr char kRemoveEventsListener[] = "removeEventsListener";

// The kind of value an argument key must hold; any other kind is a param error.
enum class ArgumentKind {
  kInt32,   // a 32-bit integer (a 64-bit one is never narrowed)
  kString,  // a string
  kBool,    // a bool
};

struct ArgumentKey {
  const char* key;
  ArgumentKind kind;
};

// The form of a method's successful replies.
enum class ReplyForm {
  kInteger,          // an int32
  kStatusMap,        // {"code": int32, "value": int32 or string, "message": string}
  kString,           // a string
  kPlatformVersion,  // "Windows 10+", "Windows 8", "Windows 7" or "Windows "
  kEmpty,            // success with no value
};

// What a method answers when the plugin holds no control.
enum class WithoutControl {
  kRuns,                     // it needs no control and answers as it would with one
  kNotInitializedError,      // the error "Cash Changer not initialized"
  kNotInitializedStatusMap,  // {"code": -1, "value": 0, "message": "Cash Changer not initialized"}
  kNotInitializedInteger,    // the integer -1
};

// The line a method writes before its not-initialized reply, when it writes one.
inline constexpr char kNotInitializedLine[] = "Cash Changer not initialized";

struct Method {
  const char* name;
  // The keys it reads from its arguments map, in the order it reads them.
  std::vector<ArgumentKey> keys;
  ReplyForm form;
  // The error codes it answers besides "com_error", each with no message and no details.
  std::vector<std::string> errors;
  // Whether a failure of the control at the COM level reaches its reply as "com_error".
  bool com_errors;
  WithoutControl without_control;
  // Whether it writes kNotInitializedLine before its not-initialized reply.
  bool traces_not_initialized;
  // The line it writes first, after the dispatcher's two; null for a method that writes none.
  const char* called_line;
};

// Every method of the channel, in the order of the README's method reference.
const std::vector<Method>& Methods();

// The method named exactly `name` (no case folding, no trimming), or null.
const Method* Find(const std::string& name);

}  // namespace catalogue

#endif  // TORVANE_TESTS_SUPPORT_METHOD_CATALOGUE_H_
