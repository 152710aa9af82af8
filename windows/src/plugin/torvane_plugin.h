// TorvanePlugin: the one object that each registration creates and hands to the engine's
// registrar, which destroys it when the engine shuts down. It owns a shared reference to its
// router (plugin/call_router.h), which passes every method call on to the core that holds the
// cash changer control (plugin/plugin_core.h), on the platform thread or on the device thread the
// app may ask for; at its destruction it tells the router that the plugin is gone. It may be
// destroyed in the middle of a call or an event (the app's window closed while the control pumped
// messages): what still runs keeps what it uses until it returns.
#ifndef TORVANE_WINDOWS_SRC_PLUGIN_TORVANE_PLUGIN_H_
#define TORVANE_WINDOWS_SRC_PLUGIN_TORVANE_PLUGIN_H_

#include <flutter/binary_messenger.h>
#include <flutter/plugin_registrar_windows.h>

#include <memory>

#include "calls/channel_types.h"
#include "plugin/call_router.h"
#include "plugin/plugin_core.h"

namespace torvane {

class TorvanePlugin : public flutter::Plugin {
 public:
  static void RegisterWithRegistrar(flutter::PluginRegistrarWindows* registrar);

  // Creates the control and, when that worked, connects the event sink.
  TorvanePlugin();
  // Nothing is sent from now on. The sink is disconnected and every COM reference released, in a
  // fixed order, now or when the frame that is running returns. It makes no call that would
  // change the device's state: the device is not disabled, released or closed.
  virtual ~TorvanePlugin();

  // Disallow copy and move.
  TorvanePlugin(const TorvanePlugin&) = delete;
  TorvanePlugin& operator=(const TorvanePlugin&) = delete;

  // Sends the device's events to the app on `messenger`, the messenger of this plugin's own
  // engine (valid for the plugin's whole life: the registrar destroys its plugins first).
  void SendEventsTo(flutter::BinaryMessenger* messenger);

  // Answers one method call; exactly one reply goes out through `result`, unless the plugin is
  // destroyed before it could.
  void HandleMethodCall(const MethodCall& method_call, MethodResultPtr result);

  // The core on the platform thread, for tests that call its routines directly (null while the
  // control lives on the device thread).
  PluginCore* core() { return router_->platform_core(); }

 private:
  std::shared_ptr<CallRouter> router_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_PLUGIN_TORVANE_PLUGIN_H_
