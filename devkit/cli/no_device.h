// --no-device: the cash changer control's class served by torvane_no_device.dll, whose class
// object refuses to create anything, through the activation context of the class manifest the
// DLL carries, made active on the platform thread (and so on every thread created after it). The
// context is searched before the registry, so creating the control fails even where a control
// (or the simulator) is registered.
#ifndef DEVKIT_CLI_NO_DEVICE_H_
#define DEVKIT_CLI_NO_DEVICE_H_

#include <windows.h>

#include <string>

#include "class_context.h"

namespace torvane_cli {

// The refusing class's DLL, in the program's folder.
inline constexpr wchar_t kNoDeviceDll[] = L"torvane_no_device.dll";

// The activation, taken back by the destructor (on the same thread).
class RefusedControlClass {
 public:
  RefusedControlClass() = default;
  ~RefusedControlClass() = default;
  RefusedControlClass(const RefusedControlClass&) = delete;
  RefusedControlClass& operator=(const RefusedControlClass&) = delete;

  // Activates the class of the DLL at `dll_path` on the calling thread: S_OK, or why not (a
  // missing DLL is HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)).
  HRESULT Activate(const std::wstring& dll_path);
  // Takes it back (after the plugin is gone); done again by the destructor.
  void Deactivate();

 private:
  class_context::ActiveClassContext context_;
};

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_NO_DEVICE_H_
