// Loading the benchmark's plugins, and opening the device through torvane.
#include "plugins.h"

#include "method_bench.h"

namespace torvane_bench {

using engine_driver::AppEngine;

// Brings torvane and the null handler up in one engine and takes them down again. StartPlugins
// loads both, then opens the device and sets the listener, letting events settle before the caller
// goes on. StopPlugins closes the device while the plugin still exists, and destroys the registrar
// last.
bool LoadPlugins(AppEngine& engine, std::string* error) {
  engine.set_keeps_replies(false);
  if (engine.LoadPlugin() == nullptr) {
    *error = "torvane_plugin.dll could not be loaded";
    return false;
  }
  if (engine.LoadPlugin(L"null_handler_plugin.dll", "NullHandlerPluginRegisterWithRegistrar") ==
      nullptr) {
    *error = "null_handler_plugin.dll could not be loaded";
    return false;
  }
  return true;
}

bool StartPlugins(AppEngine& engine, std::string* error) {
  if (!LoadPlugins(engine, error)) return false;
  engine.Call("openCashChanger");
  engine.Call("setEventsListener");
  SettleEvents(engine);
  return true;
}

void StopPlugins(AppEngine& engine) {
  engine.Call("closeCashChanger");
  SettleEvents(engine);
  engine.DestroyRegistrar();
}

}  // namespace torvane_bench
