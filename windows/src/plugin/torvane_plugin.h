// TorvanePlugin: the one object that each registration creates. It owns the cash changer control
// for its whole life, connects the event sink to the control, hands the device's events over to
// the app, and answers every method call on the channel "torvane".
//
// Where its members live: construction and destruction in plugin/torvane_plugin.cpp; connecting
// and disconnecting its events in plugin/event_listening.cpp; the events' hand-over to the app in
// plugin/event_delivery.cpp; registration in host/registration.cpp; the dispatcher, the status map
// reply and the DirectIO routine in methods/, beside the methods that use them.
#ifndef TORVANE_WINDOWS_SRC_PLUGIN_TORVANE_PLUGIN_H_
#define TORVANE_WINDOWS_SRC_PLUGIN_TORVANE_PLUGIN_H_

#include <windows.h>

#include <flutter/binary_messenger.h>
#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/plugin_registrar_windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "device/cash_changer_control.h"
#include "device/cash_changer_events.h"
#include "device/device_event.h"
#include "device/event_connection.h"
#include "device/event_queue.h"
#include "plugin/channel_types.h"
#include "text/unique_bstr.h"

namespace torvane {

class TorvanePlugin : public flutter::Plugin, public ICashChangerEventsDelegate {
 public:
  static void RegisterWithRegistrar(flutter::PluginRegistrarWindows* registrar);

  // Creates the control and, when that worked, connects the event sink.
  TorvanePlugin();
  // Disconnects the sink and releases every COM reference, in a fixed order. It makes no call
  // that would change the device's state: the device is not disabled, released or closed.
  virtual ~TorvanePlugin();

  // Disallow copy and move.
  TorvanePlugin(const TorvanePlugin&) = delete;
  TorvanePlugin& operator=(const TorvanePlugin&) = delete;

  // Sends the device's events to the app on `messenger`, the messenger of this plugin's own
  // engine (valid for the plugin's whole life: the registrar destroys its plugins first).
  void SendEventsTo(flutter::BinaryMessenger* messenger);

  // Answers one method call; exactly one reply goes out through `result`.
  void HandleMethodCall(const MethodCall& method_call, MethodResultPtr result);

  // The control, for the methods; empty when its creation failed.
  CashChangerControl& Control() { return control; }

  // The status map reply {"code", "value", "message"}. Takes the result over and answers it.
  void ReplyStatusMap(MethodResultPtr result, flutter::EncodableValue code,
                      flutter::EncodableValue value, flutter::EncodableValue message);

  // Runs one vendor DirectIO command and answers with its integer reply. Takes over the result
  // and the string (a null BSTR stands for the empty string).
  void DirectIOMethod(MethodResultPtr result, int32_t command, int32_t data, UniqueBstr string);

  // Connects the event sink, or the steps of it that are still missing.
  void InitCashChangerEvents();
  // Detaches the event sink: no event reaches the app any more, and none that is still queued is
  // delivered, until the next InitCashChangerEvents.
  void DisconnectCashChangerEvents();
  // Whether the event sink is advised on the control's connection point.
  bool EventsAdvised() const { return events.Advised(); }

  // Sets DataEventEnabled again, so that the control delivers its next DataEvent; a failure is
  // traced and changes nothing else.
  void RearmDataEvents();

  // ICashChangerEventsDelegate
  void DataEvent(long Status) override;
  void DirectIOEvent(long EventNumber, long* pData, BSTR* pString) override;
  void StatusUpdateEvent(long Data) override;

 private:
  // Delivers an event at once on the platform thread, or queues it for the platform thread.
  void Forward(const DeviceEvent& event);
  // On the platform thread: the event's trace lines, then its method call to the app.
  void Deliver(const DeviceEvent& event);
  void SendEvent(const char* method, long argument);
  // On the platform thread: a burst of events that the full queue dropped.
  void ReportDropped(size_t dropped, bool data_event_dropped);

  // The device connection.
  CashChangerControl control;
  EventConnection events;

  // Event delivery: the platform thread, the queue that brings other threads' events to it, and
  // the channel of this plugin's engine on which they go out.
  DWORD platform_thread_;
  std::unique_ptr<EventQueue> event_queue_;
  std::unique_ptr<flutter::MethodChannel<flutter::EncodableValue>> event_channel_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_PLUGIN_TORVANE_PLUGIN_H_
