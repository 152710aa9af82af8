// Registration: what happens when an engine registers the plugin. Each registration builds the
// method channel "torvane" on the engine's messenger and keeps it in the process-wide slot,
// creates that engine's plugin object, routes the channel's calls to it, and hands it to the
// engine's registrar, which owns it from then on.
#include <flutter/method_channel.h>
#include <flutter/plugin_registrar_windows.h>
#include <flutter/standard_method_codec.h>

#include <memory>
#include <utility>

#include "torvane_plugin.h"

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

  auto* plugin = new TorvanePlugin();
  // Events go out on this plugin's own engine, whatever the slot holds later.
  plugin->SendEventsTo(registrar->messenger());

  channel_slot->SetMethodCallHandler(
      [plugin](const MethodCall& method_call, MethodResultPtr result) {
        plugin->HandleMethodCall(method_call, std::move(result));
      });
  registrar->AddPlugin(std::unique_ptr<flutter::Plugin>(plugin));
}

}  // namespace torvane
