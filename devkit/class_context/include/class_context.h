// A COM class served without the registry: the activation context made from the class manifest
// that a DLL carries (resource TORVANE_CLASS_MANIFEST_ID), whose comClass entry names that DLL.
// While the context is active on a thread, CoCreateInstance of the class there loads the DLL and
// asks its DllGetClassObject; a thread created while it is active starts with it active too, so
// a control's own thread, started then, finds the class as well. Activation contexts are a stack
// per thread: the one activated last is the one searched, and they are taken back in the reverse
// order, each on the thread that activated it.
#ifndef DEVKIT_CLASS_CONTEXT_INCLUDE_CLASS_CONTEXT_H_
#define DEVKIT_CLASS_CONTEXT_INCLUDE_CLASS_CONTEXT_H_

#include <windows.h>

#include <string>

#include "class_manifest_id.h"

namespace class_context {

// One activation context made from a DLL's class manifest and made active on one thread.
class ActiveClassContext {
 public:
  ActiveClassContext() = default;
  // Deactivate(); the context is released even when it cannot be taken back (it then stays
  // active on its thread, which holds a reference of its own).
  ~ActiveClassContext();
  ActiveClassContext(const ActiveClassContext&) = delete;
  ActiveClassContext& operator=(const ActiveClassContext&) = delete;

  // Makes the context from the class manifest of the DLL file at `dll_path` (the folder of the
  // file is where the context finds the DLL) and activates it on the calling thread. S_OK;
  // CO_E_OBJISREG when this one is active already; otherwise the failure (for a file that is
  // missing or has no class manifest, the system error as an HRESULT), with nothing active.
  HRESULT Activate(const std::wstring& dll_path);

  // Deactivates the context and releases it: only on the thread that activated it, and only
  // while it is that thread's current context (any context activated after it taken back first).
  // Otherwise, or when none is active, nothing happens and the answer is false.
  bool Deactivate();

  bool active() const { return context_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE context_ = INVALID_HANDLE_VALUE;
  ULONG_PTR cookie_ = 0;
  DWORD thread_ = 0;
};

}  // namespace class_context

#endif  // DEVKIT_CLASS_CONTEXT_INCLUDE_CLASS_CONTEXT_H_
