// Connecting the event sink to the control's connection point, step by step, and letting it go.
#include "device/event_connection.h"

#include "trace/trace.h"

namespace torvane {

void EventConnection::Connect(CashChangerControl& control, ICashChangerEventsDelegate* delegate,
                              bool attach) {
  if (!connectionPointContainer &&
      FAILED(control.QueryInterface(
          IID_IConnectionPointContainer,
          reinterpret_cast<void**>(connectionPointContainer.ReleaseAndGetAddressOf())))) {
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
  if (attach) sink->SetDelegate(delegate);
  if (!sinkInterface) {
    const HRESULT hr = sink->QueryInterface(
        __uuidof(_IOPOSCashChangerEvents),
        reinterpret_cast<void**>(sinkInterface.ReleaseAndGetAddressOf()));
    if (SUCCEEDED(hr)) {
      Trace("pHandler 实现了 _IOPOSCashChangerEvents 接口", hr);
    } else {
      sinkInterface.Reset();
      Trace("pHandler 没有实现 _IOPOSCashChangerEvents 接口 failed", hr);
    }
  }
  if (attach && !advised) {
    const HRESULT hr = connectionPoint->Advise(static_cast<IUnknown*>(sink.Get()), &adviseCookie);
    if (SUCCEEDED(hr)) {
      advised = true;
      Trace("Advise success: ", hr);
    } else {
      adviseCookie = 0;
      Trace("Advise failed: ", hr);
    }
  }
}

void EventConnection::Disconnect() {
  // A control that refuses Unadvise still holds the sink under its cookie: the sink stays advised,
  // so that the next Connect does not advise it a second time (the control would then hand every
  // event to it twice), and the next Disconnect asks again.
  if (connectionPoint && advised && SUCCEEDED(connectionPoint->Unadvise(adviseCookie))) {
    advised = false;
    adviseCookie = 0;
  }
  if (sink) sink->SetDelegate(nullptr);
}

void EventConnection::Release() {
  connectionPoint.Reset();
  connectionPointContainer.Reset();
  sinkInterface.Reset();
  sink.Reset();
}

}  // namespace torvane
