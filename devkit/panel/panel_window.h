// The panel's window: asks the simulator for its state on a timer and after each action, shows
// the money and the states, and turns each button into one request. The requests go through a
// SimLink, so the window never waits for the simulator.
#ifndef DEVKIT_PANEL_PANEL_WINDOW_H_
#define DEVKIT_PANEL_PANEL_WINDOW_H_

#include <windows.h>

#include <string>

namespace torvane_panel {

// How often the panel asks for the state while nothing is clicked.
inline constexpr UINT kRefreshIntervalMs = 500;

bool RegisterPanelClass(HINSTANCE instance);

// Makes and shows the panel on the simulator of `pipe_name`; nullptr when it could not.
HWND CreatePanel(HINSTANCE instance, const std::wstring& pipe_name, int show);

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_PANEL_WINDOW_H_
