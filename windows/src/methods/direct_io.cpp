// Vendor DirectIO commands: DirectIOMethod, which runs one and answers with its integer reply,
// and the methods that use it for the outside-mode operations and the cash return.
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

void PluginCore::DirectIOMethod(MethodResultPtr result, int32_t command, int32_t data,
                                   UniqueBstr string) {
  // The result is this routine's now: it answers its own failures.
  try {
    const std::string name = "DirectIOMethod" + std::to_string(command);
    Trace(name, "start 。。");
    long data_in_out = data;
    const long direct_io_code = control.DirectIO(command, &data_in_out, string.Out());
    string.Reset();  // whatever string the control left there
    Trace(name + " end 。。 ", direct_io_code);
    if (direct_io_code != kOposExtended) {
      ReplyInteger(result, direct_io_code);
      return;
    }
    const long extended = control.GetResultCodeExtended();
    if (extended == kOverDispense) {
      ReplyInteger(result, extended);
      Trace("OPOS_ECHAN_OVERDISPENSE");
      return;
    }
    if (extended == kOver) {
      ReplyInteger(result, extended);
      Trace("OPOS_ECHAN_OVER");
      return;
    }
    ReplyInteger(result, FailureCode(control.GetResultCodeExtended(), direct_io_code));
    if (IsSetError(extended)) Trace("OPOS_ECHAN_SETERROR");
  } catch (...) {
    ReplyCaughtFailure(result, "DirectIO");
  }
}

namespace {

void BeginDepositOutside(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  plugin.DirectIOMethod(std::move(result), kBeginDepositOutsideCommand, 0,
                        UniqueBstr(NewEmptyBstr()));
}

void DispenseCashOutside(PluginCore& plugin, const MethodCall& method_call,
                         MethodResultPtr& result) {
  const Argument<std::string> info = ReadArgument<std::string>(method_call, "cashInfo");
  if (info.status != ArgumentStatus::kFound) {
    if (info.status != ArgumentStatus::kNoArguments) {
      Trace("dispenseCashOutside param error 。。2");
    }
    ReplyInteger(result, -1);
    return;
  }
  const std::string cash_info = *info.value;
  Trace("cashInfo : ", cash_info);
  // Read as UTF-8, up to the first NUL; DirectIOMethod frees it once DirectIO has returned.
  _bstr_t converted = StringToBstr(cash_info);
  UniqueBstr string(converted.Detach());
  plugin.Control().PutCurrentExit(kPrimaryExit);
  plugin.DirectIOMethod(std::move(result), kDispenseCashOutsideCommand, 0, std::move(string));
}

void DispenseChangeOutside(PluginCore& plugin, const MethodCall& method_call,
                           MethodResultPtr& result) {
  const Argument<int32_t> count = ReadArgument<int32_t>(method_call, "count");
  if (count.status != ArgumentStatus::kFound) {
    if (count.status != ArgumentStatus::kNoArguments) {
      Trace("dispenseChangeOutside param error 。。2");
    }
    ReplyInteger(result, -1);
    return;
  }
  const int32_t dispense_count = *count.value;
  Trace("count : ", dispense_count);
  plugin.Control().PutCurrentExit(kPrimaryExit);
  plugin.DirectIOMethod(std::move(result), kDispenseChangeOutsideCommand, dispense_count,
                        UniqueBstr(NewEmptyBstr()));
}

void BeginCashReturn(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  plugin.DirectIOMethod(std::move(result), kBeginCashReturnCommand, 0, UniqueBstr(NewEmptyBstr()));
}

using W = WithoutControl;
// Without a control the two dispenses answer -1, the same integer as for an unusable argument; the
// other two answer with an Error.
constexpr MethodEntry kMethods[] = {
    {"beginDepositOutside", "beginDepositOutside called 。。", W::kError, &BeginDepositOutside},
    {"dispenseCashOutside", "dispenseCashOutside called 。。", W::kInteger, &DispenseCashOutside},
    {"dispenseChangeOutside", "dispenseChangeOutside called 。。", W::kInteger,
     &DispenseChangeOutside},
    {"beginCashReturn", "beginCashReturn called 。。", W::kError, &BeginCashReturn},
};

}  // namespace

const MethodGroup kDirectIOMethods = {kMethods, std::size(kMethods)};

}  // namespace torvane
