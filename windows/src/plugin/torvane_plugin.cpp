// The plugin object's life: construction makes its router, which makes the core on the platform
// thread, and with it the control and the event connection; destruction tells the router that the
// plugin is gone.
#include "plugin/torvane_plugin.h"

#include <utility>

#include "trace/trace.h"

namespace torvane {

TorvanePlugin::TorvanePlugin() : router_(std::make_shared<CallRouter>()) {
  Trace("TorvanePlugin construct");
  router_->Start();
}

TorvanePlugin::~TorvanePlugin() {
  Trace("TorvanePlugin destruct");
  // What runs still (a frame on the platform thread, a call on the device thread) keeps what it
  // uses until it returns.
  router_->Shutdown();
}

void TorvanePlugin::SendEventsTo(flutter::BinaryMessenger* messenger) {
  router_->SendEventsTo(messenger);
}

void TorvanePlugin::HandleMethodCall(const MethodCall& method_call, MethodResultPtr result) {
  // Nothing of this object is touched once the router has the call: a message loop inside it may
  // destroy this object.
  const std::shared_ptr<CallRouter> router = router_;
  router->Receive(method_call, std::move(result));
}

}  // namespace torvane
