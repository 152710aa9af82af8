// The Windows engine's extensions of the C API: views, window messages, graphics adapters.
#ifndef DEVKIT_FLUTTER_INCLUDE_FLUTTER_WINDOWS_H_
#define DEVKIT_FLUTTER_INCLUDE_FLUTTER_WINDOWS_H_

#include <dxgi.h>
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#include "flutter_export.h"
#include "flutter_messenger.h"
#include "flutter_plugin_registrar.h"

#if defined(__cplusplus)
extern "C" {
#endif

typedef void (*VoidCallback)(void* /* user data */);

// An engine instance.
typedef struct FlutterDesktopEngine* FlutterDesktopEngineRef;

// A view controller: a view plus the engine it shows.
typedef struct FlutterDesktopViewController* FlutterDesktopViewControllerRef;

// A view: the child window in which the app is drawn.
typedef struct FlutterDesktopView* FlutterDesktopViewRef;

// Identifies a view of an engine.
typedef int64_t FlutterDesktopViewId;

// Receives the top-level window's messages. Returns true when it handled the message, with the
// message's result in *result.
typedef bool (*FlutterDesktopWindowProcCallback)(HWND /* hwnd */,
                                                 UINT /* uMsg */,
                                                 WPARAM /*wParam*/,
                                                 LPARAM /* lParam*/,
                                                 void* /* user data */,
                                                 LRESULT* result);

// The registrar's implicit view, or null when the engine runs without one. Deprecated in favour of
// FlutterDesktopPluginRegistrarGetViewById.
FLUTTER_EXPORT FlutterDesktopViewRef
FlutterDesktopPluginRegistrarGetView(FlutterDesktopPluginRegistrarRef registrar);

// The view with `view_id`, or null when there is none.
FLUTTER_EXPORT FlutterDesktopViewRef
FlutterDesktopPluginRegistrarGetViewById(FlutterDesktopPluginRegistrarRef registrar,
                                         FlutterDesktopViewId view_id);

// Adds a delegate for the top-level window's messages. Keyed by the callback.
FLUTTER_EXPORT void FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopWindowProcCallback delegate,
    void* user_data);

// Removes a delegate added with FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate.
FLUTTER_EXPORT void FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopWindowProcCallback delegate);

// The view's window: a child window, not the top-level one.
FLUTTER_EXPORT HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef view);

// The graphics adapter the view renders with.
FLUTTER_EXPORT IDXGIAdapter* FlutterDesktopViewGetGraphicsAdapter(FlutterDesktopViewRef view);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // DEVKIT_FLUTTER_INCLUDE_FLUTTER_WINDOWS_H_
