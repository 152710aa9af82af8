// The device's events handed over to the app: each handled event becomes one method call on the
// app's side of this plugin's own engine, with one int32 argument and no reply expected.
//
// The route of an event, from the control to the app. "The control's thread" is the platform
// thread by default, or the plugin's device thread once the app turned it on ("useDeviceThread").
//   1. The control calls Invoke on the sink (device/cash_changer_events.cpp), on whatever thread it
//      fires on. The sink checks the arguments and calls its delegate, this core, under the
//      delegate's lock: DataEvent, DirectIOEvent or StatusUpdateEvent below, which make one
//      DeviceEvent (device/device_event.h) of the values passed.
//   2. Forward: fired on another thread than the control's, the event is copied into the event
//      queue (calls/event_queue.h), which wakes the control's thread through the core's window;
//      fired on the control's thread, it is delivered at once, in a frame of its own (even inside
//      a call: the control chose to call the plugin there), unless queued events are pending or one
//      is being delivered, when it joins the queue behind them.
//   3. The queue's wake-up (PluginCore::OnQueueWake) drains it a batch at a time, in a frame; one
//      dispatched while a frame runs waits for that frame's end (calls/call_gate.h).
//   4. Deliver, on the control's thread: the event's trace lines; for a DataEvent the control's
//      DepositAmount, the value sent; then SendEvent; after a DataEvent, the re-arm of
//      DataEventEnabled so that the control delivers the next one.
//   5. SendEvent: on the platform thread, straight onto this engine's channel; on the device
//      thread, into the mailbox (calls/mailbox.h) with the replies, which the router
//      (plugin/call_router.cpp, OnMailbox) sends on the platform thread in the same order.
// To change what an event sends, change Deliver; to change when and on which thread it goes,
// Forward (and the queue); what reaches the app in the other mode, OnMailbox. From the plugin's
// destruction on, no event is handled or sent.
#include <windows.h>
#include <comdef.h>

#include <flutter/encodable_value.h>

#include <cstdint>

#include "plugin/plugin_core.h"
#include "trace/trace.h"

namespace torvane {

void PluginCore::DataEvent(long Status) {
  Forward({DeviceEvent::Kind::kData, Status, 0, nullptr, nullptr});
}

void PluginCore::DirectIOEvent(long EventNumber, long* pData, BSTR* pString) {
  Forward({DeviceEvent::Kind::kDirectIO, EventNumber, *pData, pData, pString});
}

void PluginCore::StatusUpdateEvent(long Data) {
  Forward({DeviceEvent::Kind::kStatusUpdate, Data, 0, nullptr, nullptr});
}

void PluginCore::Forward(const DeviceEvent& event) {
  if (::GetCurrentThreadId() != control_thread_) {
    if (event_queue_) {
      event_queue_->Post(event);
    } else {
      Trace("EventQueue has no window, event dropped");
    }
    return;
  }
  if (closed()) return;
  // The frame is made first and ends last: what waited for the delivery runs after it.
  const Frame frame(*this, CallGate::Frame::kEvent);
  if (!event_queue_) {
    Deliver(event);
    return;
  }
  // Events reach the app in firing order: one fired here while queued ones are still pending
  // waits behind them, and so does one fired while this one is delivered (an out-of-process
  // control's event arrives while the plugin waits for its DepositAmount).
  if (event_queue_->HasPending()) {
    event_queue_->Post(event);
    return;
  }
  const EventQueue::DeliveringAtOnce delivering(*event_queue_);
  Deliver(event);
}

void PluginCore::Deliver(const DeviceEvent& event) {
  // The plugin is gone: nothing more is done for the app.
  if (closed()) return;
  // Runs inside the control's event dispatch or the queue's drain: nothing raised may leave it.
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
          break;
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
  // A control clears DataEventEnabled as it delivers a DataEvent and holds the next ones until it
  // is set again; it may deliver the next one from inside this put.
  if (event.kind == DeviceEvent::Kind::kData) RearmDataEvents();
}

void PluginCore::ReportDropped(size_t dropped, bool data_event_dropped) {
  Trace("TorvanePlugin event queue full, events dropped: ", static_cast<long>(dropped));
  // The control held its DataEvents once it delivered the dropped one; let it go on.
  if (data_event_dropped) RearmDataEvents();
}

void PluginCore::RearmDataEvents() {
  // After the plugin's destruction the control is left alone until it is released.
  if (closed()) return;
  try {
    control.PutDataEventEnabled(VARIANT_TRUE);
  } catch (const _com_error& error) {
    TraceHex("DataEventEnabled re-arm failed: ", error.Error());
  } catch (...) {
    TraceHex("DataEventEnabled re-arm failed: ", E_UNEXPECTED);
  }
}

void PluginCore::SendEvent(const char* method, long argument) {
  if (closed()) return;
  // On the device thread the event goes to the platform thread with the replies, in order.
  if (mailbox_) {
    mailbox_->PostEvent(method, static_cast<int32_t>(argument));
    return;
  }
  if (!event_channel_) return;
  event_channel_->InvokeMethod(
      method, std::make_unique<flutter::EncodableValue>(static_cast<int32_t>(argument)));
}

}  // namespace torvane
