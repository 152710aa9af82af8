// The torvane plugin's registration function, which an app's generated plugin registrant calls
// with each engine's registrar.
#ifndef FLUTTER_PLUGIN_TORVANE_PLUGIN_C_API_H_
#define FLUTTER_PLUGIN_TORVANE_PLUGIN_C_API_H_

#include <flutter_plugin_registrar.h>

#ifdef FLUTTER_PLUGIN_IMPL
#define FLUTTER_PLUGIN_EXPORT __declspec(dllexport)
#else
#define FLUTTER_PLUGIN_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

FLUTTER_PLUGIN_EXPORT void TorvanePluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // FLUTTER_PLUGIN_TORVANE_PLUGIN_C_API_H_
