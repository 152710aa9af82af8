// Registration: what happens when an engine registers the plugin. Each registration builds the
// method channel "torvane" on the engine's messenger and keeps it in the process-wide slot,
// creates that engine's plugin object, routes the channel's calls to it, and hands it to the
// engine's registrar, which owns it from then on.
#include <flutter/method_channel.h>
#include <flutter/plugin_registrar_windows.h>
#include <flutter/standard_method_codec.h>

#include <memory>
#include <utility>

#include "plugin/torvane_plugin.h"

namespace torvane {
namespace {

// The channel of the most recent registration. Replaced by each registration and destroyed when
// the library unloads; an engine's shutdown leaves it in place.
std::unique_ptr<flutter::MethodChannel<flutter::EncodableValue>> channel_slot;

}  // namespace

// static
void TorvanePlugin::RegisterWithRegistrar(flutter::PluginRegistrarWindows* registrar) {
  const flutter::StandardMethodCodec& codec = flutter::StandardMethodCodec::GetInstance();
  channel_slot = std::make_unique<flutter::MethodChannel<flutter::EncodableValue>>(
      registrar->messenger(), "torvane", &codec);

  auto plugin = std::make_unique<TorvanePlugin>();
  // Events go out on this plugin's own engine, whatever the slot holds later.
  plugin->SendEventsTo(registrar->messenger());

  // The handler holds the plugin's plain address; the registrar owns the plugin.
  TorvanePlugin* handler_target = plugin.get();
  channel_slot->SetMethodCallHandler(
      [handler_target](const MethodCall& method_call, MethodResultPtr result) {
        handler_target->HandleMethodCall(method_call, std::move(result));
      });
  registrar->AddPlugin(std::move(plugin));
}

}  // namespace torvane
