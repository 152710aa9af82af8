// The plugin object's life: construction creates the control and connects the event sink;
// destruction disconnects it and gives every reference up, in a fixed order.
#include "plugin/torvane_plugin.h"

#include <flutter/standard_method_codec.h>

#include "trace/trace.h"

namespace torvane {

TorvanePlugin::TorvanePlugin() : platform_thread_(::GetCurrentThreadId()) {
  Trace("TorvanePlugin construct");
  control = CashChangerControl::Create();
  if (!control) {
    Trace("创建 COM 实例失败");
    return;
  }
  event_queue_ = std::make_unique<EventQueue>([this](const DeviceEvent& event) { Deliver(event); });
  InitCashChangerEvents();
}

TorvanePlugin::~TorvanePlugin() {
  Trace("TorvanePlugin destruct");
  DisconnectCashChangerEvents();
  // Released in this order, whatever order member destruction would take: the control, then the
  // connection point, the container, the sink's dispinterface and the sink.
  control.Reset();
  events.Release();
  event_queue_.reset();
  event_channel_.reset();
}

void TorvanePlugin::SendEventsTo(flutter::BinaryMessenger* messenger) {
  event_channel_ = std::make_unique<flutter::MethodChannel<flutter::EncodableValue>>(
      messenger, "torvane", &flutter::StandardMethodCodec::GetInstance());
}

}  // namespace torvane
