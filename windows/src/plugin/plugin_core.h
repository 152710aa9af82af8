// PluginCore: what one plugin object's calls and events run on, on the thread that owns its
// control. It holds the cash changer control and the event connection, receives every method call
// and every event of the control, and answers and forwards them. TorvanePlugin, which the engine's
// registrar owns, holds it through a shared reference, and so does every frame that runs in it: a
// call, an event handled on this thread, a drain of the event queue. The plugin object can thus be
// destroyed in the middle of any of them (the app's window closed while the control pumped
// messages), and what those frames still use stays valid until the outermost one has returned.
//
// Calls never nest (calls/call_gate.h): one that arrives while a frame runs waits, and the
// outermost frame runs it. From the plugin's destruction on, nothing is sent: no reply (the calls
// still waiting are dropped unanswered), no event. The control and the connection are released
// once, in their fixed order, when the outermost frame returns, or at once when none runs; when
// that frame is an event's or a drain's (the control's own firing code, or the window's procedure,
// is still on the stack), the sink is unadvised as it returns and the rest is released by a
// message posted to the plugin's window on this thread.
//
// Where its members live: construction, calls and release in plugin/plugin_core.cpp; connecting
// and disconnecting the events in plugin/event_listening.cpp; events and their hand-over to the
// app in plugin/event_delivery.cpp; the dispatcher, the status map reply and the DirectIO routine
// in methods/, beside the methods that use them.
#ifndef TORVANE_WINDOWS_SRC_PLUGIN_PLUGIN_CORE_H_
#define TORVANE_WINDOWS_SRC_PLUGIN_PLUGIN_CORE_H_

#include <windows.h>

#include <flutter/binary_messenger.h>
#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "calls/call_gate.h"
#include "calls/channel_types.h"
#include "calls/event_queue.h"
#include "calls/mailbox.h"
#include "calls/message_window.h"
#include "device/cash_changer_control.h"
#include "device/cash_changer_events.h"
#include "device/device_event.h"
#include "device/event_connection.h"
#include "text/unique_bstr.h"

namespace torvane {

class PluginCore : public ICashChangerEventsDelegate,
                   public std::enable_shared_from_this<PluginCore> {
 public:
  // On the thread that is to own the control; nothing is created yet (CreateControl).
  PluginCore();
  ~PluginCore();

  PluginCore(const PluginCore&) = delete;
  PluginCore& operator=(const PluginCore&) = delete;

  // Creates the control; when that worked, connects the event sink, or (not `listening`: as
  // "removeEventsListener" left it) obtains the connection's parts and leaves the sink detached.
  // A failure is traced with its step, and the core stays in service without a control.
  void CreateControl(bool listening = true);

  // Sends the device's events to the app on `messenger`, the messenger of this plugin's own
  // engine.
  void SendEventsTo(flutter::BinaryMessenger* messenger);
  // On the device thread: the events go into `mailbox`, with the replies, for the platform thread
  // to send. Before CreateControl.
  void SendEventsThrough(std::shared_ptr<Mailbox> mailbox);

  // Whether the app's listener is set: true from construction and "setEventsListener", false
  // after "removeEventsListener".
  bool listening() const { return listening_; }

  // Every method call of the channel, on the control's thread: answered now, or, while a frame
  // runs, when the outermost frame has finished. Exactly one reply goes out through `result`,
  // unless the plugin is destroyed first.
  void Receive(const MethodCall& method_call, MethodResultPtr result);

  // The plugin object's destruction, on the control's thread: nothing is sent from now on; the
  // control and the connection are released now, or by the outermost running frame.
  void Shutdown();

  // Whether the control and the connection have been let go (Shutdown, and the frames done).
  bool released() const { return released_; }

  // A switch of the thread the control lives on, as "useDeviceThread" asks: `enabled` for the
  // device thread; `result` is to be answered once the control lives on the new thread.
  using ModeSwitch = std::function<void(bool enabled, MethodResultPtr result)>;
  // Who carries the switch out (the plugin's router, or the device thread's side of it).
  void SetModeSwitch(ModeSwitch mode_switch) { mode_switch_ = std::move(mode_switch); }
  // Whether this core lives on the device thread.
  bool OnDeviceThread() const { return mailbox_ != nullptr; }

  // The calls that wait for the running frame, taken away (a switch hands them to the new mode).
  std::deque<CallGate::Waiting> TakeWaitingCalls() { return gate_.TakeCalls(); }

  // The core is being replaced by one on another thread: when the running frames have returned
  // (at once when none runs), the control and the connection are released, in the fixed order,
  // and then `released` is called on this thread. Replies still go out.
  void Retire(std::function<void()> released);

  // Calls handed over from elsewhere, in order: they run as if they had arrived one after another
  // (later arrivals wait behind them).
  void ReceiveInOrder(std::deque<CallGate::Waiting> calls);

  // For the methods.

  // The dispatcher: the call's trace lines, then the method of its name, which answers it. Runs
  // inside a frame, with the plugin not yet destroyed; `result` is the engine's (or the device
  // thread's relay of it).
  void RunMethodCall(const MethodCall& method_call, MethodResultPtr result);

  // The control; empty when its creation failed.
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
  bool EventsAdvised() const { return events_.Advised(); }

  // Sets DataEventEnabled again, so that the control delivers its next DataEvent; a failure is
  // traced and changes nothing else.
  void RearmDataEvents();

  // "useDeviceThread"'s switch, carried out by whoever SetModeSwitch named; without one, the
  // result is answered at once.
  void SwitchMode(bool enabled, MethodResultPtr result);

  // ICashChangerEventsDelegate
  void DataEvent(long Status) override;
  void DirectIOEvent(long EventNumber, long* pData, BSTR* pString) override;
  void StatusUpdateEvent(long Data) override;

 private:
  // One frame: holds the core for its whole run; the outermost one runs what waited, and
  // releases the core when it was shut down meanwhile.
  class Frame {
   public:
    Frame(PluginCore& core, CallGate::Frame kind);
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    std::shared_ptr<PluginCore> core_;
  };

  // Puts `result` behind the result a method's handler answers through (calls/gated_result.h):
  // a handler may run a message loop in which the plugin is destroyed, and its reply is then
  // dropped. A reply given without a handler (a method not in the table, or one that needs the
  // control when there is none) runs no loop, so the plugin cannot be destroyed before it, and
  // goes out on the result itself.
  void GateResult(MethodResultPtr& result);

  // The end of a frame: for the outermost, what waited, then the release if it is due.
  void LeaveFrame();
  // The window's messages: the event queue's wake-up, and the release posted by a frame.
  void OnWindowMessage(UINT message);
  // The event queue's wake-up: a drain now, or after the running frame.
  void OnQueueWake();
  // The release after the plugin's destruction (or the core's retirement), in the fixed order;
  // `outermost` is the frame that ended last (none: kCall).
  void Release(CallGate::Frame outermost);
  // What follows the sink's detaching: the control, the connection's parts, the queue, the
  // window, the channel.
  void ReleaseReferences();

  // Delivers an event at once on the control's thread, or queues it for that thread.
  void Forward(const DeviceEvent& event);
  // On the control's thread: the event's trace lines, then its method call to the app.
  void Deliver(const DeviceEvent& event);
  void SendEvent(const char* method, long argument);
  // On the control's thread: a burst of events that the full queue dropped.
  void ReportDropped(size_t dropped, bool data_event_dropped);
  // Detaches the sink (Unadvise, delegate cleared) and drops what is queued.
  void DetachEvents();

  bool closed() const { return closed_->load(); }

  // The device connection.
  CashChangerControl control;
  EventConnection events_;

  // The control's thread, the window on it, and the queue that brings other threads' events to
  // it; the channel of this plugin's engine on which they go out.
  DWORD control_thread_;
  std::unique_ptr<MessageWindow> window_;
  std::unique_ptr<EventQueue> event_queue_;
  std::unique_ptr<flutter::MethodChannel<flutter::EncodableValue>> event_channel_;
  // On the device thread: where replies' companions, the events, go instead.
  std::shared_ptr<Mailbox> mailbox_;
  bool listening_ = true;

  // The frames and the work that waits for them.
  CallGate gate_;
  // True from the plugin's destruction on; shared with every reply on its way.
  std::shared_ptr<std::atomic<bool>> closed_;
  bool released_ = false;
  // The core keeps itself alive while its release waits in the window's queue.
  std::shared_ptr<PluginCore> release_hold_;
  // Retirement: the release is due when the frames end, and this follows it.
  bool retiring_ = false;
  std::function<void()> on_released_;
  ModeSwitch mode_switch_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_PLUGIN_PLUGIN_CORE_H_
