// The registrar an engine hands to each plugin.
#ifndef DEVKIT_FLUTTER_INCLUDE_FLUTTER_PLUGIN_REGISTRAR_H_
#define DEVKIT_FLUTTER_INCLUDE_FLUTTER_PLUGIN_REGISTRAR_H_

#include "flutter_export.h"
#include "flutter_messenger.h"
#include "flutter_texture_registrar.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct FlutterDesktopPluginRegistrar* FlutterDesktopPluginRegistrarRef;

// Called when the registrar is about to be destroyed (the engine is shutting down).
typedef void (*FlutterDesktopOnPluginRegistrarDestroyed)(FlutterDesktopPluginRegistrarRef);

// The messenger through which plugins exchange messages with the app.
FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopPluginRegistrarGetMessenger(FlutterDesktopPluginRegistrarRef registrar);

// The texture registrar of the registrar's engine.
FLUTTER_EXPORT FlutterDesktopTextureRegistrarRef
FlutterDesktopRegistrarGetTextureRegistrar(FlutterDesktopPluginRegistrarRef registrar);

// Installs `callback` to run when the registrar is destroyed. Keyed by the callback: installing
// the same callback again changes nothing.
FLUTTER_EXPORT void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopOnPluginRegistrarDestroyed callback);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // DEVKIT_FLUTTER_INCLUDE_FLUTTER_PLUGIN_REGISTRAR_H_
