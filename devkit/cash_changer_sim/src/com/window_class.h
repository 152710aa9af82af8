// The window classes of the DLL's message-only windows (the event delivery's and the request
// window's): each is registered with the DLL's own HINSTANCE while any window of it exists, and
// unregistered with the last, so that the DLL can be unloaded and loaded again.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_WINDOW_CLASS_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_WINDOW_CLASS_H_

#include <windows.h>

namespace cash_changer_sim {

// Registers the class `name` with `procedure` unless a window of it exists; false on failure.
// `name` is one of the DLL's constants, kept for its whole life.
bool AcquireWindowClass(const wchar_t* name, WNDPROC procedure);
// After the window of the class is destroyed.
void ReleaseWindowClass(const wchar_t* name);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_WINDOW_CLASS_H_
