// The dispatcher: every method call on the channel "torvane" enters here, is traced, and goes to
// the method of the same name in the table below, which answers it.
#include <exception>

#include "device/control_error.h"
#include "methods/replies.h"
#include "torvane_plugin.h"
#include "trace/trace.h"

namespace torvane {

namespace {

// What a method answers when the plugin holds no control.
enum class WithoutControl {
  kRuns,              // the method does not need the control
  kError,             // the not-initialized error
  kStatusMap,         // the not-initialized status map
  kInteger,           // the not-initialized integer
  kTracedInteger,     // the line "Cash Changer not initialized", then the not-initialized integer
};

}  // namespace

struct TorvanePlugin::MethodEntry {
  const char* name;
  // The method's first trace line, written before anything else; null when it writes none.
  const char* called_line;
  WithoutControl without_control;
  Handler handler;
};

const TorvanePlugin::MethodEntry* TorvanePlugin::FindMethod(const std::string& name) {
  using W = WithoutControl;
  // Matched in this order, byte for byte.
  static const MethodEntry kMethods[] = {
      {"setEventsListener", nullptr, W::kRuns, &TorvanePlugin::SetEventsListener},
      {"removeEventsListener", nullptr, W::kRuns, &TorvanePlugin::RemoveEventsListener},
      {"openCashChanger", "openCashChange called 。。", W::kError,
       &TorvanePlugin::OpenCashChanger},
      {"claimDevice", "claimDevice called 。。", W::kError, &TorvanePlugin::ClaimDevice},
      {"closeCashChanger", "closeCashChanger called 。。", W::kError,
       &TorvanePlugin::CloseCashChanger},
      {"getCashBalance", "getCashBalance called 。。", W::kStatusMap,
       &TorvanePlugin::GetCashBalance},
      {"startDeposit", "startDeposit called 。。", W::kError, &TorvanePlugin::StartDeposit},
      {"depositAmount", "DepositAmount called 。。", W::kError, &TorvanePlugin::DepositAmount},
      {"fixDeposit", "fixDeposit called 。。", W::kError, &TorvanePlugin::FixDeposit},
      {"endDeposit", "endDeposit called 。。", W::kError, &TorvanePlugin::EndDeposit},
      {"dispenseChange", "dispenseChange called 。。", W::kStatusMap,
       &TorvanePlugin::DispenseChange},
      {"depositRepay", "depositRepay called ..", W::kError, &TorvanePlugin::DepositRepay},
      {"errorRestore", "errorRestore called 。。", W::kError, &TorvanePlugin::ErrorRestore},
      {"collectAll", "collectAll called 。。", W::kError, &TorvanePlugin::CollectAll},
      {"checkChangerStatus", "checkChangerStatus called 。。", W::kTracedInteger,
       &TorvanePlugin::CheckChangerStatus},
      {"changer_di_status", "changer_di_status called 。。", W::kError,
       &TorvanePlugin::ChangerDiStatus},
      {"startSupply", "startSupply called 。。", W::kError, &TorvanePlugin::StartSupply},
      {"supplyCounts", "getSupplyCounts called 。。", W::kError, &TorvanePlugin::SupplyCounts},
      {"countClear", "countClear called 。。", W::kError, &TorvanePlugin::CountClear},
      {"reset", "reset called 。。", W::kError, &TorvanePlugin::Reset},
      {"beginDepositOutside", "beginDepositOutside called 。。", W::kError,
       &TorvanePlugin::BeginDepositOutside},
      {"dispenseCashOutside", "dispenseCashOutside called 。。", W::kInteger,
       &TorvanePlugin::DispenseCashOutside},
      {"dispenseChangeOutside", "dispenseChangeOutside called 。。", W::kInteger,
       &TorvanePlugin::DispenseChangeOutside},
      {"beginCashReturn", "beginCashReturn called 。。", W::kError,
       &TorvanePlugin::BeginCashReturn},
      {"dispenseCash", "dispenseCash called 。。", W::kStatusMap, &TorvanePlugin::DispenseCash},
      {"getPlatformVersion", nullptr, W::kRuns, &TorvanePlugin::GetPlatformVersion},
  };
  for (const MethodEntry& entry : kMethods) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

void TorvanePlugin::HandleMethodCall(const MethodCall& method_call, MethodResultPtr result) {
  Trace("TorvanePlugin::HandleMethodCall");
  Trace("method_call.method_name() = ", method_call.method_name());
  const MethodEntry* method = FindMethod(method_call.method_name());
  if (method == nullptr) {
    ReplyNotImplemented(result);
    return;
  }
  // A method answers its own outcomes; what escapes it is answered here, unless the method (or a
  // routine it handed the result to) has answered already.
  try {
    if (method->called_line != nullptr) Trace(method->called_line);
    if (method->without_control != WithoutControl::kRuns && !control) {
      switch (method->without_control) {
        case WithoutControl::kStatusMap:
          ReplyStatusMap(std::move(result), flutter::EncodableValue(-1),
                         flutter::EncodableValue(0), flutter::EncodableValue(kNotInitialized));
          return;
        case WithoutControl::kTracedInteger:
          Trace(kNotInitialized);
          ReplyInteger(result, -1);
          return;
        case WithoutControl::kInteger:
          ReplyInteger(result, -1);
          return;
        default:
          ReplyError(result, kNotInitialized);
          return;
      }
    }
    (this->*(method->handler))(method_call, result);
    // Every method answers; should one ever end without doing so, the app still gets a reply.
    if (result) ReplyInternalError(result, "no reply");
  } catch (const ControlError& error) {
    if (result) ReplyComError(result, error.member(), error);
  } catch (const _com_error& error) {
    if (result) ReplyComError(result, method->name, error);
  } catch (const std::exception& error) {
    if (result) ReplyInternalError(result, error.what());
  } catch (...) {
    if (result) ReplyInternalError(result, "unknown failure");
  }
}

}  // namespace torvane
