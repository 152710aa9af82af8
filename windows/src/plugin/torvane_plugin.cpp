// The plugin object's life: construction creates the control and connects the event sink;
// destruction disconnects it and gives every reference up, in a fixed order.
#include "plugin/torvane_plugin.h"

#include <flutter/standard_method_codec.h>

#include <string>

#include "trace/trace.h"

namespace torvane {

TorvanePlugin::TorvanePlugin() : platform_thread_(::GetCurrentThreadId()) {
  Trace("TorvanePlugin construct");
  CashChangerControl::CreationFailure failure;
  control = CashChangerControl::Create(&failure);
  if (!control) {
    Trace("创建 COM 实例失败");
    // Which step failed, and why (0x80040154: the control's class is not registered for this
    // process's bitness).
    TraceHex(std::string(failure.step) + " failed: ", failure.result);
    return;
  }
  event_queue_ = std::make_unique<EventQueue>(
      [this](const DeviceEvent& event) { Deliver(event); },
      [this](size_t dropped, bool data_event) { ReportDropped(dropped, data_event); });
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
