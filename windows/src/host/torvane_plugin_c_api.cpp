// The library's one export, which an app's generated plugin registrant calls once per engine.
#include "torvane/torvane_plugin_c_api.h"

#include <flutter/plugin_registrar_windows.h>

#include "plugin/torvane_plugin.h"

void TorvanePluginCApiRegisterWithRegistrar(FlutterDesktopPluginRegistrarRef registrar) {
  torvane::TorvanePlugin::RegisterWithRegistrar(
      flutter::PluginRegistrarManager::GetInstance()
          ->GetRegistrar<flutter::PluginRegistrarWindows>(registrar));
}
