// The plugin object's life and its connection to the control: construction creates the control
// and connects the event sink to the control's connection point; "setEventsListener" and
// "removeEventsListener" connect and disconnect it; destruction gives every reference up.
#include "methods/replies.h"
#include "torvane_plugin.h"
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
  // Released in this order, whatever order member destruction would take.
  control.Reset();
  connectionPoint.Reset();
  connectionPointContainer.Reset();
  sinkInterface.Reset();
  sink.Reset();
  event_queue_.reset();
  event_channel_.reset();
}

void TorvanePlugin::InitCashChangerEvents() {
  Trace("InitCashChangerEvents");
  if (!control) return;
  // Each step fills its field once; a repeated connection only does the steps still missing.
  if (!connectionPointContainer &&
      FAILED(control.QueryInterface(IID_IConnectionPointContainer,
                                    reinterpret_cast<void**>(
                                        connectionPointContainer.ReleaseAndGetAddressOf())))) {
    connectionPointContainer.Reset();
    return;
  }
  if (!connectionPoint) {
    const HRESULT hr = connectionPointContainer->FindConnectionPoint(
        __uuidof(_IOPOSCashChangerEvents), connectionPoint.ReleaseAndGetAddressOf());
    Trace("FindConnectionPoint", hr);
    if (FAILED(hr)) {
      connectionPoint.Reset();
      return;
    }
  }
  // The sink's creation reference becomes the field's own (taken over, not added to).
  if (!sink) *sink.ReleaseAndGetAddressOf() = new CashChangerEvents();
  sink->SetDelegate(this);
  if (!sinkInterface) {
    const HRESULT hr = sink->QueryInterface(__uuidof(_IOPOSCashChangerEvents),
                                            reinterpret_cast<void**>(
                                                sinkInterface.ReleaseAndGetAddressOf()));
    if (SUCCEEDED(hr)) {
      Trace("pHandler 实现了 _IOPOSCashChangerEvents 接口", hr);
    } else {
      sinkInterface.Reset();
      Trace("pHandler 没有实现 _IOPOSCashChangerEvents 接口 failed", hr);
    }
  }
  if (!advised) {
    const HRESULT hr =
        connectionPoint->Advise(static_cast<IUnknown*>(sink.Get()), &adviseCookie);
    if (SUCCEEDED(hr)) {
      advised = true;
      Trace("Advise success: ", hr);
    } else {
      adviseCookie = 0;
      Trace("Advise failed: ", hr);
    }
  }
}

void TorvanePlugin::DisconnectCashChangerEvents() {
  if (connectionPoint && advised) {
    connectionPoint->Unadvise(adviseCookie);  // whatever it answers, the sink counts as detached
    advised = false;
    adviseCookie = 0;
  }
  // Waits for an event that another thread is handing to this plugin right now; after that, no
  // event reaches it, and none that is still queued is delivered.
  if (sink) sink->SetDelegate(nullptr);
  if (event_queue_) event_queue_->Invalidate();
}

void TorvanePlugin::SetEventsListener(const MethodCall&, MethodResultPtr& result) {
  InitCashChangerEvents();
  ReplyEmpty(result);
}

void TorvanePlugin::RemoveEventsListener(const MethodCall&, MethodResultPtr& result) {
  DisconnectCashChangerEvents();
  ReplyEmpty(result);
}

}  // namespace torvane
