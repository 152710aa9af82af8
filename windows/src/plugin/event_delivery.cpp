// The device's events handed over to the app: each handled event becomes one method call on the
// app's side of this plugin's own engine, with one int32 argument and no reply expected.
//
// The control may fire on any thread, but the control may be called, and the channel used, only
// on the platform thread: an event fired there is forwarded at once; one fired elsewhere is copied
// and queued, and forwarded when the platform thread's message loop drains the queue.
#include <windows.h>
#include <comdef.h>

#include <flutter/encodable_value.h>

#include <cstdint>

#include "plugin/torvane_plugin.h"
#include "trace/trace.h"

namespace torvane {

void TorvanePlugin::DataEvent(long Status) {
  Forward({DeviceEvent::Kind::kData, Status, 0, nullptr, nullptr});
}

void TorvanePlugin::DirectIOEvent(long EventNumber, long* pData, BSTR* pString) {
  Forward({DeviceEvent::Kind::kDirectIO, EventNumber, *pData, pData, pString});
}

void TorvanePlugin::StatusUpdateEvent(long Data) {
  Forward({DeviceEvent::Kind::kStatusUpdate, Data, 0, nullptr, nullptr});
}

void TorvanePlugin::Forward(const DeviceEvent& event) {
  if (::GetCurrentThreadId() == platform_thread_) {
    Deliver(event);
  } else if (event_queue_) {
    event_queue_->Post(event);
  }
}

void TorvanePlugin::Deliver(const DeviceEvent& event) {
  // Runs inside the control's event dispatch or the queue's window procedure: nothing raised may
  // leave it.
  try {
    switch (event.kind) {
      case DeviceEvent::Kind::kData: {
        Trace("------ TorvanePlugin::DataEvent ------");
        Trace("------ Status: ", event.value);
        long amount = 0;
        try {
          amount = control.GetDepositAmount();
        } catch (const _com_error& error) {
          Trace("------ DataEvent dropped, DepositAmount failed: ", error.Error());
          return;
        }
        SendEvent("DataEvent", amount);
        break;
      }
      case DeviceEvent::Kind::kDirectIO:
        Trace("------ TorvanePlugin::DirectIOEvent ------");
        Trace("------ EventNumber: ", event.value);
        TraceAddress("------ pData: ", event.data_address);
        TraceAddress("------ pString: ", event.string_address);
        SendEvent("DirectIOEvent", event.data);
        break;
      case DeviceEvent::Kind::kStatusUpdate:
        Trace("------ TorvanePlugin::StatusUpdateEvent ------");
        Trace("------ Data: ", event.value);
        SendEvent("StatusUpdateEvent", event.value);
        break;
    }
  } catch (...) {
    Trace("------ event dropped, forwarding failed");
  }
}

void TorvanePlugin::SendEvent(const char* method, long argument) {
  if (!event_channel_) return;
  event_channel_->InvokeMethod(
      method, std::make_unique<flutter::EncodableValue>(static_cast<int32_t>(argument)));
}

}  // namespace torvane
