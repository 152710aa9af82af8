// Vendor DirectIO commands: DirectIOMethod, which runs one and answers with its integer reply,
// and the methods that use it for the outside-mode operations and the cash return.
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "device/control_error.h"
#include "methods/arguments.h"
#include "methods/replies.h"
#include "methods/result_codes.h"
#include "text/bstr_text.h"
#include "text/unique_bstr.h"
#include "torvane_plugin.h"
#include "trace/trace.h"

namespace torvane {
namespace {

constexpr long kPrimaryExit = 1;
constexpr int32_t kBeginDepositOutsideCommand = 27;
constexpr int32_t kDispenseChangeOutsideCommand = 28;
constexpr int32_t kDispenseCashOutsideCommand = 29;
constexpr int32_t kBeginCashReturnCommand = 30;

bool IsSetError(long extended) { return extended == 206 || extended == 207 || extended == 215; }

}  // namespace

void TorvanePlugin::DirectIOMethod(MethodResultPtr result, int32_t command, int32_t data,
                                   BSTR string) {
  UniqueBstr owned(string);
  // The result is this routine's now: it answers its own failures.
  try {
    const std::string name = "DirectIOMethod" + std::to_string(command);
    Trace(name, "start 。。");
    long data_in_out = data;
    const long direct_io_code = control.DirectIO(command, &data_in_out, owned.Out());
    owned.Reset();  // whatever string the control left there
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
  } catch (const ControlError& error) {
    if (result) ReplyComError(result, error.member(), error);
  } catch (const _com_error& error) {
    if (result) ReplyComError(result, "DirectIO", error);
  } catch (const std::exception& error) {
    if (result) ReplyInternalError(result, error.what());
  } catch (...) {
    if (result) ReplyInternalError(result, "unknown failure");
  }
}

void TorvanePlugin::BeginDepositOutside(const MethodCall&, MethodResultPtr& result) {
  DirectIOMethod(std::move(result), kBeginDepositOutsideCommand, 0, NewEmptyBstr());
}

void TorvanePlugin::DispenseCashOutside(const MethodCall& method_call, MethodResultPtr& result) {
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
  // In the ANSI code page; DirectIOMethod frees it once DirectIO has returned.
  _bstr_t converted = StringToBstr(cash_info);
  UniqueBstr string(converted.Detach());
  control.PutCurrentExit(kPrimaryExit);
  DirectIOMethod(std::move(result), kDispenseCashOutsideCommand, 0, string.Release());
}

void TorvanePlugin::DispenseChangeOutside(const MethodCall& method_call,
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
  control.PutCurrentExit(kPrimaryExit);
  DirectIOMethod(std::move(result), kDispenseChangeOutsideCommand, dispense_count,
                 NewEmptyBstr());
}

void TorvanePlugin::BeginCashReturn(const MethodCall&, MethodResultPtr& result) {
  DirectIOMethod(std::move(result), kBeginCashReturnCommand, 0, NewEmptyBstr());
}

}  // namespace torvane
