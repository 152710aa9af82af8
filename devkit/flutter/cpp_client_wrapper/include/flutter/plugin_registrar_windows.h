// The Windows registrar: views and the top-level window's messages.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_PLUGIN_REGISTRAR_WINDOWS_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_PLUGIN_REGISTRAR_WINDOWS_H_

#include <flutter_windows.h>
#include <windows.h>

#include <memory>
#include <optional>

#include "flutter_view.h"
#include "plugin_registrar.h"

namespace flutter {

// Handles a message of the top-level window: a value when it handled it, nothing otherwise.
using WindowProcDelegate = std::function<
    std::optional<LRESULT>(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam)>;

// The registrar a Windows plugin gets.
class PluginRegistrarWindows : public PluginRegistrar {
 public:
  // Wraps `core_registrar`, which must outlive this object.
  explicit PluginRegistrarWindows(FlutterDesktopPluginRegistrarRef core_registrar)
      : PluginRegistrar(core_registrar) {
    FlutterDesktopViewRef implicit_view = FlutterDesktopPluginRegistrarGetView(core_registrar);
    if (implicit_view) {
      implicit_view_ = std::make_unique<FlutterView>(implicit_view);
    }
  }

  // Destroys the plugins first, then the view.
  virtual ~PluginRegistrarWindows() {
    ClearPlugins();
    implicit_view_.reset();
  }

  PluginRegistrarWindows(PluginRegistrarWindows const&) = delete;
  PluginRegistrarWindows& operator=(PluginRegistrarWindows const&) = delete;

  // The implicit view, or nullptr when the engine runs without one. Deprecated: use GetViewById.
  FlutterView* GetView() { return implicit_view_.get(); }

  // The view with `view_id`, or nullptr when there is none.
  std::shared_ptr<FlutterView> GetViewById(FlutterViewId view_id) const {
    FlutterDesktopViewRef view = FlutterDesktopPluginRegistrarGetViewById(registrar(), view_id);
    if (!view) {
      return nullptr;
    }
    return std::make_shared<FlutterView>(view);
  }

  // Adds a delegate for the top-level window's messages, if the app forwards them. Returns its
  // id, for UnregisterTopLevelWindowProcDelegate. Delegates run in id order; the first that
  // handles a message stops the others.
  int RegisterTopLevelWindowProcDelegate(WindowProcDelegate delegate) {
    if (window_proc_delegates_.empty()) {
      FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
          registrar(), PluginRegistrarWindows::OnTopLevelWindowProc, this);
    }
    int delegate_id = next_window_proc_delegate_id_++;
    window_proc_delegates_.emplace(delegate_id, std::move(delegate));
    return delegate_id;
  }

  // Removes a delegate.
  void UnregisterTopLevelWindowProcDelegate(int proc_id) {
    window_proc_delegates_.erase(proc_id);
    if (window_proc_delegates_.empty()) {
      FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
          registrar(), PluginRegistrarWindows::OnTopLevelWindowProc);
    }
  }

 private:
  static bool OnTopLevelWindowProc(HWND hwnd,
                                   UINT message,
                                   WPARAM wparam,
                                   LPARAM lparam,
                                   void* user_data,
                                   LRESULT* result) {
    return reinterpret_cast<PluginRegistrarWindows*>(user_data)->CallTopLevelWindowProcDelegates(
        hwnd, message, wparam, lparam, result);
  }

  bool CallTopLevelWindowProcDelegates(HWND hwnd,
                                       UINT message,
                                       WPARAM wparam,
                                       LPARAM lparam,
                                       LRESULT* result) {
    for (const auto& pair : window_proc_delegates_) {
      std::optional<LRESULT> delegate_result = pair.second(hwnd, message, wparam, lparam);
      if (delegate_result) {
        *result = *delegate_result;
        return true;
      }
    }
    return false;
  }

  std::unique_ptr<FlutterView> implicit_view_;

  std::map<int, WindowProcDelegate> window_proc_delegates_;

  int next_window_proc_delegate_id_ = 1;
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_PLUGIN_REGISTRAR_WINDOWS_H_
