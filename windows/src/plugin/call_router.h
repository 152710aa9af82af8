// CallRouter: where each method call of the channel goes, on the platform thread. By default the
// control lives on the platform thread, and every call goes to the core there (plugin_core.h),
// which runs it at once or after the frame that runs. When the app turns the device thread on
// ("useDeviceThread"), the control lives on a thread of the plugin's own (calls/device_thread.h):
// the router hands each call over to it, in arrival order, keeps the engine's result, and sends
// the replies and the events that come back through the mailbox (calls/mailbox.h) on the platform
// thread, in the order they happened. The platform thread then never waits for the device.
//
// A switch is a barrier: the calls that came before "useDeviceThread" finish in the old mode; the
// calls that come after it wait here and run in the new mode after its reply.
//
// Shutdown: with the control on the platform thread, the core releases it when its frames have
// returned. With the device thread, the calls not yet started are dropped, nothing more is sent,
// and the platform thread waits, without pumping, at most kDeviceThreadEndWait for the running
// call to end and the control to be released on its thread; past that, the thread finishes alone.
#ifndef TORVANE_WINDOWS_SRC_PLUGIN_CALL_ROUTER_H_
#define TORVANE_WINDOWS_SRC_PLUGIN_CALL_ROUTER_H_

#include <windows.h>

#include <flutter/binary_messenger.h>
#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>

#include "calls/call_gate.h"
#include "calls/channel_types.h"
#include "calls/device_thread.h"
#include "calls/mailbox.h"
#include "calls/message_window.h"
#include "plugin/plugin_core.h"

namespace torvane {

class CallRouter : public std::enable_shared_from_this<CallRouter> {
 public:
  // How long the plugin's destruction waits for the device thread.
  static constexpr DWORD kDeviceThreadEndWait = 15000;

  // On the platform thread.
  CallRouter();
  ~CallRouter();

  CallRouter(const CallRouter&) = delete;
  CallRouter& operator=(const CallRouter&) = delete;

  // Creates the core on the platform thread, and with it the control.
  void Start();

  // The device's events go to the app on `messenger`, this plugin's engine's.
  void SendEventsTo(flutter::BinaryMessenger* messenger);

  // Every method call, on the platform thread.
  void Receive(const MethodCall& method_call, MethodResultPtr result);

  // The plugin object's destruction.
  void Shutdown();

  // The core on the platform thread; null while the control lives on the device thread.
  PluginCore* platform_core() { return mode_ == Mode::kPlatform ? core_.get() : nullptr; }

 private:
  enum class Mode {
    kPlatform,   // the control lives on the platform thread
    kSwitching,  // between the two: calls wait
    kDevice,     // the control lives on the device thread
  };
  // What the device thread's jobs share; touched only there.
  struct DeviceSide {
    std::shared_ptr<PluginCore> core;
  };

  // A core for the platform thread, with its control created (as "removeEventsListener" left the
  // connection when not `listening`).
  std::shared_ptr<PluginCore> NewPlatformCore(bool listening);

  // "useDeviceThread" on the platform thread's core asks for the device thread.
  void BeginSwitchToDevice(MethodResultPtr result);
  // Once the platform thread's control has been released: the device thread starts.
  void ContinueSwitchToDevice(bool listening);
  // The device thread has let its control go and ends: the control comes back here.
  void SwitchBackToPlatform(bool listening);

  // With the device thread: the call goes to it, numbered; "useDeviceThread" makes the calls after
  // it wait until it has been answered.
  void HandOver(const MethodCall& method_call, MethodResultPtr result);
  // The calls that waited behind a barrier now lifted, in order, to where calls go now.
  void ReleaseHeld();
  // The mailbox's wake-up: replies, events and the device thread's end, in order.
  void OnMailbox();
  void Answer(uint64_t call, const ReplyData& reply);
  // The mailbox and its window go, after the device thread has ended.
  void CloseMailbox();

  Mode mode_ = Mode::kPlatform;
  bool shut_down_ = false;
  flutter::BinaryMessenger* messenger_ = nullptr;

  // The control on the platform thread.
  std::shared_ptr<PluginCore> core_;

  // The control on the device thread.
  std::shared_ptr<DeviceThread> thread_;
  std::shared_ptr<DeviceSide> device_side_;
  std::shared_ptr<Mailbox> mailbox_;
  std::unique_ptr<MessageWindow> window_;
  std::unique_ptr<flutter::MethodChannel<flutter::EncodableValue>> event_channel_;
  // The engine's results of the calls handed over, by number, until their replies come.
  std::map<uint64_t, MethodResultPtr> replies_;
  uint64_t next_call_ = 1;
  // A "useDeviceThread" handed over and not answered yet (0: none).
  uint64_t barrier_ = 0;
  // The device thread has ended, its control is back here, and the barrier's reply will lift the
  // switch.
  bool switched_back_ = false;
  // Taking the mailbox: a wake-up inside (a control created here pumped) waits for the loop.
  bool taking_mail_ = false;
  bool mail_again_ = false;

  // Calls that wait for a switch or a barrier, in arrival order.
  std::deque<CallGate::Waiting> held_;
  // The reply of a switch to the device thread, answered once the control lives there.
  MethodResultPtr switch_result_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_PLUGIN_CALL_ROUTER_H_
