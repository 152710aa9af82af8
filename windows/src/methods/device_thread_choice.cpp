// "useDeviceThread": where the control lives, as the app chooses while the device is closed. With
// {"enabled": true} the control moves to a thread of the plugin's own, so that the app's window
// never waits for the device; with false it comes back to the platform thread. The move itself is
// the router's (plugin/call_router.h); this method checks that it may happen.
#include <iterator>
#include <utility>

#include "device/cash_changer_control.h"
#include "methods/arguments.h"
#include "methods/method_table.h"
#include "methods/replies.h"

namespace torvane {
namespace {

// The control's State while it is closed.
constexpr long kStateClosed = 1;

void UseDeviceThread(PluginCore& plugin, const MethodCall& method_call, MethodResultPtr& result) {
  const Argument<bool> enabled = ReadArgument<bool>(method_call, "enabled");
  if (enabled.status != ArgumentStatus::kFound) {
    ReplyError(result, "param error");
    return;
  }
  // Only while the device is closed: an open device stays where it was opened.
  CashChangerControl& control = plugin.Control();
  if (control && control.GetState() != kStateClosed) {
    ReplyError(result, "device_open");
    return;
  }
  if (*enabled.value == plugin.OnDeviceThread()) {
    ReplyEmpty(result);
    return;
  }
  // Answered with an empty success once the control lives on the other thread.
  plugin.SwitchMode(*enabled.value, std::move(result));
}

using W = WithoutControl;
constexpr MethodEntry kMethods[] = {
    {"useDeviceThread", "useDeviceThread called", W::kRuns, &UseDeviceThread},
};

}  // namespace

const MethodGroup kDeviceThreadMethods = {kMethods, std::size(kMethods)};

}  // namespace torvane
