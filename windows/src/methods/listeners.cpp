// The event listener: "setEventsListener" connects the plugin to the device's events (or the steps
// of the connection still missing) and lets the control deliver its DataEvents again;
// "removeEventsListener" detaches it. Neither needs the control.
#include <iterator>

#include "methods/method_table.h"
#include "methods/replies.h"

namespace torvane {
namespace {

void SetEventsListener(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
  plugin.InitCashChangerEvents();
  // A control still clears DataEventEnabled for a DataEvent it delivers while no listener is set;
  // set it again, or the app would see no DataEvent until the next deposit.
  if (plugin.EventsAdvised()) plugin.RearmDataEvents();
  ReplyEmpty(result);
}

void RemoveEventsListener(PluginCore& plugin, const MethodCall&, MethodResultPtr& result) {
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
