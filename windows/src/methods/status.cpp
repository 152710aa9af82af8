// The changer's state and maintenance: "checkChangerStatus", "changer_di_status", "startSupply",
// "supplyCounts", "countClear", "reset", "errorRestore".
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

#include "device/cash_changer_control.h"
#include "methods/arguments.h"
#include "methods/device_commands.h"
#include "methods/method_table.h"
#include "methods/replies.h"
#include "methods/result_codes.h"
#include "text/bstr_text.h"
#include "text/unique_bstr.h"
#include "trace/trace.h"

namespace torvane {
namespace {

using flutter::EncodableValue;

// The OPOS level for a check that doesn't physically operate the device.
constexpr long kInternalHealthCheck = 1;
// "supplyCounts" sends this text as the message of a status map; the other handlers that use it
// send it as an error.
constexpr char kAllocationFailed[] = "Memory allocation failed";

// A DirectIO command with data 0 and an empty string, whose allocation must succeed.
void RunWithEmptyString(PluginCore& plugin, MethodResultPtr& result, int32_t command) {
  UniqueBstr string(NewEmptyBstr());
  if (string.Get() == nullptr) {
    Trace("Failed to allocate BSTR");
    ReplyError(result, kAllocationFailed);
    return;
  }
  // Ownership of the result and the string passes on here, so the reply comes from DirectIOMethod;
  // neither this function nor its callers may touch `result` afterwards.
  plugin.DirectIOMethod(std::move(result), command, 0, std::move(string));
}

void CheckChangerStatus(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  // The health code is the answer whatever its value: a nonzero code still reaches the app as an
  // integer, not as an error.
  const long health = control.CheckHealth(kInternalHealthCheck);
  Trace("CheckHealth end 。。 ", health);
  ReplyInteger(result, health);
}

void ChangerDiStatus(PluginCore& plugin, const MethodCall& method_call,
                     MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const Argument<int32_t> data_argument = ReadArgument<int32_t>(method_call, "pData");
  if (data_argument.status != ArgumentStatus::kFound) {
    Trace(data_argument.status == ArgumentStatus::kNoArguments
              ? "changer_di_status param error 。。1"
              : "changer_di_status param error 。。2");
    ReplyError(result, "param error");
    return;
  }
  // A local copy, because DirectIO takes its address and may write to it. int32_t and long are
  // both 32 bits on Windows, so no value is lost.
  long data = *data_argument.value;
  UniqueBstr string(NewEmptyBstr());
  if (string.Get() == nullptr) {
    Trace("Failed to allocate BSTR");
    ReplyError(result, kAllocationFailed);
    return;
  }
  const long read_code = control.DirectIO(kStatusReadCommand, &data, string.Out());
  Trace("-- DirectIO CHAN_DI_STATUSREAD end --", read_code);
  // Traced before the code is tested, so failed calls show it too, and while `string` still holds
  // the BSTR. `data` is now whatever the control left in it.
  TraceAddress("strTemp " + std::to_string(data) + " : ", string.Get());
  // Every nonzero code, 114 included, gives the app the same error text; the number itself appears
  // only in the trace.
  if (read_code != kOposSuccess) {
    Trace("DirectIO CHAN_DI_STATUSREAD error ..", read_code);
    string.Reset();
    ReplyError(result, "Cash Changer Status no response");
    return;
  }
  const std::string status_text = BstrToString(std::move(string));
  Trace("str : ", status_text);
  // Taken before the reply, so the last trace doesn't depend on what ReplyString leaves in
  // `result`. The pointer serves only as a number to trace and must not be dereferenced.
  const void* answered = result.get();
  ReplyString(result, status_text);
  TraceAddress("result : ", answered);
}

// Replies with a status map in every case, failures included, built from a code, the counts and a
// message. The counts are a string on success and the integer 0 on failure, so the app has to look
// at the code first.
void SupplyCounts(PluginCore& plugin, const MethodCall& method_call, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const Argument<int32_t> data_argument = ReadArgument<int32_t>(method_call, "pData");
  if (data_argument.status != ArgumentStatus::kFound) {
    // The default, kept when the status is neither kNoArguments nor kNotAMap. The trace is coarser
    // than the message: cases 2 and 3 both trace as 2.
    const char* message = "getSupplyCounts param error 3";
    if (data_argument.status == ArgumentStatus::kNoArguments) {
      Trace("getSupplyCounts param error 。。1");
      message = "getSupplyCounts param error 1";
    } else {
      Trace("getSupplyCounts param error 。。2");
      if (data_argument.status == ArgumentStatus::kNotAMap) {
        message = "getSupplyCounts param error 2";
      }
    }
    plugin.ReplyStatusMap(std::move(result), EncodableValue(-1), EncodableValue(0),
                          EncodableValue(message));
    return;
  }
  long data = *data_argument.value;
  UniqueBstr string(NewEmptyBstr());
  if (string.Get() == nullptr) {
    Trace("Failed to allocate BSTR");
    plugin.ReplyStatusMap(std::move(result), EncodableValue(-1), EncodableValue(0),
                          EncodableValue(kAllocationFailed));
    return;
  }
  const long read_code = control.DirectIO(kSupplyCountsCommand, &data, string.Out());
  Trace("DirectIO CHAN_DI_SUPPLYCOUNTS end 。。 ", read_code);
  if (read_code != kOposSuccess) {
    // The code is the result itself, 114 included.
    Trace("DirectIO CHAN_DI_SUPPLYCOUNTS error ..", read_code);
    string.Reset();
    plugin.ReplyStatusMap(std::move(result), Int32Value(read_code), EncodableValue(0),
                          EncodableValue("failured"));
    return;
  }
  std::string supply_counts = BstrToString(std::move(string));
  Trace("CHAN_DI_SUPPLYCOUNTS str : ", supply_counts);
  // The text is moved into the reply, so the trace of it has to come first.
  plugin.ReplyStatusMap(std::move(result), EncodableValue(0),
                        EncodableValue(std::move(supply_counts)), EncodableValue("success"));
}

void StartSupply(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  Trace("DirectIO CHAN_DI_SUPPLY start 。。 ");
  plugin.DirectIOMethod(std::move(result), kSupplyCommand, 0, UniqueBstr(NewEmptyBstr()));
}

void CountClear(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  RunWithEmptyString(plugin, result, kCountClearCommand);
}

void Reset(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  RunWithEmptyString(plugin, result, kResetCommand);
}

// Answers with an integer on each path. After a failed ClearInput the extended code is read
// whatever the result code was, not just for 114 as ExtendedIf114 does.
void ErrorRestore(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const long clear_code = control.ClearInput();
  if (clear_code == kOposSuccess) {
    ReplyInteger(result, 0);
    return;
  }
  const long extended = control.GetResultCodeExtended();
  if (extended == kClearInputRestored) {
    ReplyInteger(result, kClearInputRestored);
    return;
  }
  // A nonzero extended code wins, otherwise ClearInput's own code is sent: 114 with extended 201
  // answers 201, while 106 with extended 0 answers 106, so a failure can't reach the app as 0.
  ReplyInteger(result, FailureCode(control.GetResultCodeExtended(), clear_code));
}

using W = WithoutControl;
// The first string is the name the app calls and the second is trace text, which may differ, as
// for "supplyCounts". "checkChangerStatus" is the one entry with kTracedInteger.
constexpr MethodEntry kMethods[] = {
    {"errorRestore", "errorRestore called 。。", W::kError, &ErrorRestore},
    {"checkChangerStatus", "checkChangerStatus called 。。", W::kTracedInteger,
     &CheckChangerStatus},
    {"changer_di_status", "changer_di_status called 。。", W::kError, &ChangerDiStatus},
    {"startSupply", "startSupply called 。。", W::kError, &StartSupply},
    {"supplyCounts", "getSupplyCounts called 。。", W::kError, &SupplyCounts},
    {"countClear", "countClear called 。。", W::kError, &CountClear},
    {"reset", "reset called 。。", W::kError, &Reset},
};

}  // namespace

// std::size keeps the count in step with the table, and the table's static storage keeps the
// pointer valid. A const at namespace scope is local to its file unless an extern declaration
// comes before it, so other files can link to this one only with such a declaration.
const MethodGroup kStatusMethods = {kMethods, std::size(kMethods)};

}  // namespace torvane
