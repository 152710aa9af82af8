// The deposit: "startDeposit", "depositAmount", "fixDeposit", "endDeposit", "depositRepay". The
// plugin keeps no deposit state and checks no order; every call reaches the control and its
// result code travels back in the reply.
#include <cstdint>
#include <iterator>
#include <utility>

#include "device/cash_changer_control.h"
#include "methods/arguments.h"
#include "methods/method_table.h"
#include "methods/replies.h"
#include "methods/result_codes.h"
#include "trace/trace.h"

namespace torvane {
namespace {

using flutter::EncodableValue;

// The argument DepositRepay passes to the control's EndDeposit; the app has no say in it.
constexpr long kDepositRepay = 3;

void StartDeposit(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  control.PutDataEventEnabled(VARIANT_TRUE);
  const long begin_code = control.BeginDeposit();
  Trace("startDeposit result 。。 ", begin_code);
  if (begin_code == kOposSuccess) {
    plugin.ReplyStatusMap(std::move(result), EncodableValue(0), EncodableValue(0),
                          EncodableValue("success"));
    return;
  }
  const long code = ExtendedIf114(control, begin_code);
  plugin.ReplyStatusMap(std::move(result), Int32Value(code), EncodableValue(0),
                        EncodableValue("failured"));
}

void DepositAmount(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const long fix_code = control.FixDeposit();
  TraceOut("FixDeposit result: ", fix_code);
  if (fix_code != kOposSuccess) {
    ReplyInteger(result, -1);
    return;
  }
  ReplyInteger(result, control.GetDepositAmount());
}

void FixDeposit(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const long fix_code = control.FixDeposit();
  TraceOut("fixDeposit result: ", fix_code);
  ReplyInteger(result, fix_code);
}

void EndDeposit(PluginCore& plugin, const MethodCall& method_call, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const Argument<int32_t> end = ReadArgument<int32_t>(method_call, "end_deposit");
  if (end.status == ArgumentStatus::kNoArguments) {
    Trace("endDeposit param error 。。1");
    ReplyInteger(result, -1);
    return;
  }
  if (end.status != ArgumentStatus::kFound) {
    Trace("endDeposit param error 。。2");
    ReplyInteger(result, -1);
    return;
  }
  const long success = *end.value;
  Trace("endDeposit param 。。", success);
  const long end_code = control.EndDeposit(success);
  Trace("EndDeposit result 。。 ", end_code);
  if (end_code == kOposSuccess) {
    ReplyInteger(result, 0);
    return;
  }
  const long extended = control.GetResultCodeExtended();
  Trace("EndDeposit error .. ResultCodeExtended ", extended);
  ReplyInteger(result, FailureCode(extended, end_code));
}

void DepositRepay(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const long end_code = control.EndDeposit(kDepositRepay);
  Trace("depositRepay result 。。 ", end_code);
  if (end_code == kOposSuccess) {
    ReplyInteger(result, 0);
    return;
  }
  const long extended = control.GetResultCodeExtended();
  Trace("depositRepay error ..", extended);
  ReplyInteger(result, FailureCode(extended, end_code));
}

using W = WithoutControl;
// The handlers are local to this file, so the app reaches them only through these rows.
constexpr MethodEntry kMethods[] = {
    {"startDeposit", "startDeposit called 。。", W::kError, &StartDeposit},
    {"depositAmount", "DepositAmount called 。。", W::kError, &DepositAmount},
    {"fixDeposit", "fixDeposit called 。。", W::kError, &FixDeposit},
    {"endDeposit", "endDeposit called 。。", W::kError, &EndDeposit},
    {"depositRepay", "depositRepay called ..", W::kError, &DepositRepay},
};

}  // namespace

const MethodGroup kDepositMethods = {kMethods, std::size(kMethods)};

}  // namespace torvane
