// The plugin object's life: construction makes its core, which creates the control and connects
// the event sink; destruction tells the core that the plugin is gone.
#include "plugin/torvane_plugin.h"

#include <utility>

#include "trace/trace.h"

namespace torvane {

TorvanePlugin::TorvanePlugin() : core_(std::make_shared<PluginCore>()) {
  Trace("TorvanePlugin construct");
  core_->CreateControl();
}

TorvanePlugin::~TorvanePlugin() {
  Trace("TorvanePlugin destruct");
  // The core goes when the last frame that runs in it has returned.
  core_->Shutdown();
}

void TorvanePlugin::SendEventsTo(flutter::BinaryMessenger* messenger) {
  core_->SendEventsTo(messenger);
}

void TorvanePlugin::HandleMethodCall(const MethodCall& method_call, MethodResultPtr result) {
  // Nothing of this object is touched once the core has the call: a message loop inside it may
  // destroy this object.
  const std::shared_ptr<PluginCore> core = core_;
  core->Receive(method_call, std::move(result));
}

}  // namespace torvane
