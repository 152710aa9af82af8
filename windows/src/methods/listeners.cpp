// The event listener: "setEventsListener" connects the plugin to the device's events (or the steps
// of the connection still missing), "removeEventsListener" detaches it. Neither needs the control.
#include <iterator>

#include "methods/method_table.h"
#include "methods/replies.h"

namespace torvane {
namespace {

void SetEventsListener(TorvanePlugin& plugin, const MethodCall&, MethodResultPtr& result) {
  plugin.InitCashChangerEvents();
  ReplyEmpty(result);
}

void RemoveEventsListener(TorvanePlugin& plugin, const MethodCall&, MethodResultPtr& result) {
  plugin.DisconnectCashChangerEvents();
  ReplyEmpty(result);
}

using W = WithoutControl;
constexpr MethodEntry kMethods[] = {
    {"setEventsListener", nullptr, W::kRuns, &SetEventsListener},
    {"removeEventsListener", nullptr, W::kRuns, &RemoveEventsListener},
};

}  // namespace

const MethodGroup kListenerMethods = {kMethods, std::size(kMethods)};

}  // namespace torvane
