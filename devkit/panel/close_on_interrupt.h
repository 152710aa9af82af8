// Closing the panel from outside, as a click on its close box does (WM_CLOSE posted to its
// window): on a Ctrl-C, through a console control handler (for a panel that has a console), and
// when the pipe on its standard input is closed. Under Wine a program without a console of its
// own, as this windowed one is, never sees a Ctrl-C, so scripts/panel gives it a pipe and closes
// that on Ctrl-C, SIGTERM and SIGHUP (and whenever the script ends). A second Ctrl-C ends the
// process at once.
#ifndef DEVKIT_PANEL_CLOSE_ON_INTERRUPT_H_
#define DEVKIT_PANEL_CLOSE_ON_INTERRUPT_H_

#include <windows.h>

namespace torvane_panel {

// The panel's status when a Ctrl-C closed it, as a shell reports a program ended by SIGINT.
inline constexpr int kInterruptedStatus = 130;

// Installs the handler and, when standard input is a pipe, the thread that waits for its end.
// Call it first thing.
void InstallCloseOnInterrupt();

// The window to close. One that comes after the request is closed at once.
void CloseOnInterrupt(HWND window);

// Whether a Ctrl-C asked the panel to close.
bool InterruptRequested();

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_CLOSE_ON_INTERRUPT_H_
