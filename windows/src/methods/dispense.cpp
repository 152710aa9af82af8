// Paying out: "dispenseChange" (an amount; the device picks the coins and bills) and
// "dispenseCash" (an exact cash-counts text). Both answer with status maps only.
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

void DispenseChange(PluginCore& plugin, const MethodCall& method_call, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const Argument<int32_t> amount_argument = ReadArgument<int32_t>(method_call, "dispense");
  if (amount_argument.status != ArgumentStatus::kFound) {
    if (amount_argument.status == ArgumentStatus::kNoArguments) {
      Trace("dispenseChange param error 。。1");
    } else if (amount_argument.status == ArgumentStatus::kNotAMap) {
      Trace("dispenseChange param error 。。2");
    } else {
      Trace("dispenseChange param error 。。3");
    }
    plugin.ReplyStatusMap(std::move(result), EncodableValue(-1), EncodableValue(0),
                          EncodableValue("param error"));
    return;
  }
  const long amount = *amount_argument.value;
  control.PutCurrentExit(kPrimaryExit);
  const long dispense_code = control.DispenseChange(amount);
  Trace("DispenseChange result 。。 ", dispense_code);
  if (dispense_code == kOposSuccess) {
    plugin.ReplyStatusMap(std::move(result), EncodableValue(0), Int32Value(amount),
                          EncodableValue("success"));
    return;
  }
  const long code = ExtendedIf114(control, dispense_code);
  plugin.ReplyStatusMap(std::move(result), Int32Value(code), Int32Value(amount),
                        EncodableValue("failured"));
}

void DispenseCash(PluginCore& plugin, const MethodCall& method_call, MethodResultPtr& result) {
  CashChangerControl& control = plugin.Control();
  const Argument<std::string> counts_argument =
      ReadArgument<std::string>(method_call, "cashCounts");
  if (counts_argument.status != ArgumentStatus::kFound) {
    if (counts_argument.status == ArgumentStatus::kNoArguments) {
      Trace("dispenseCash param error 。。1");
    } else if (counts_argument.status == ArgumentStatus::kNotAMap) {
      Trace("dispenseCash param error 。。map not found");
    } else {
      Trace("dispenseCash param error 。。2");
    }
    plugin.ReplyStatusMap(std::move(result), EncodableValue(-1), EncodableValue(0),
                          EncodableValue("param error"));
    return;
  }
  const std::string counts_text = *counts_argument.value;
  Trace("cashCounts : ", counts_text);

  Utf8ToBstrResult converted = Utf8ToBstr(counts_text);
  if (converted.status != Utf8ToBstrStatus::kOk) {
    const char* message =
        converted.status == Utf8ToBstrStatus::kAllocationFailed ? "alloc error" : "encoding error";
    plugin.ReplyStatusMap(std::move(result), EncodableValue(-1), EncodableValue(0),
                          EncodableValue(message));
    return;
  }
  // Freed after the reply.
  const UniqueBstr text = std::move(converted.bstr);

  // The control gets a copy that ends at the text's first NUL, freed as soon as it returns. The
  // exit that is current stays in force.
  long dispense_code = 0;
  {
    const _bstr_t counts_copy = CopyUpToFirstNul(text);
    dispense_code = control.DispenseCash(counts_copy);
  }
  Trace("DispenseCash end 。。 ", dispense_code);
  if (dispense_code == kOposSuccess) {
    plugin.ReplyStatusMap(std::move(result), EncodableValue(0), EncodableValue(counts_text),
                          EncodableValue("Success"));
    return;
  }
  const long code = ExtendedIf114(control, dispense_code);
  plugin.ReplyStatusMap(std::move(result), Int32Value(code), EncodableValue(counts_text),
                        EncodableValue("failured"));
}

using W = WithoutControl;
// With W::kStatusMap the app gets the same three keys when there is no control: code -1, value 0
// and the not-initialized text.
constexpr MethodEntry kMethods[] = {
    {"dispenseChange", "dispenseChange called 。。", W::kStatusMap, &DispenseChange},
    {"dispenseCash", "dispenseCash called 。。", W::kStatusMap, &DispenseCash},
};

}  // namespace

const MethodGroup kDispenseMethods = {kMethods, std::size(kMethods)};

}  // namespace torvane
