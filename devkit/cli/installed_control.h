// --installed: before the plugin is loaded, the command tries to create the installed cash
// changer control the way the plugin does (CoCreateInstance, OleRun, QueryInterface for the
// control's dual interface), and lets it go again. The plugin's own failure to create it is seen
// only in its trace; this way a till without a working control fails fast, with the step that
// failed.
#ifndef DEVKIT_CLI_INSTALLED_CONTROL_H_
#define DEVKIT_CLI_INSTALLED_CONTROL_H_

#include <windows.h>

#include <string>

namespace torvane_cli {

// The step that failed and its HRESULT; `step` is empty when the control was created.
struct ControlProbe {
  std::string step;
  HRESULT result = S_OK;
};

// Tries the three steps in a single-threaded apartment of its own on the calling thread (COM is
// initialised and uninitialised here). The objects made are released before it returns.
ControlProbe ProbeInstalledControl();

// "no cash changer control could be created: <Step> failed: 0x<HRESULT> (see …)".
std::string ProbeFailureText(const ControlProbe& probe);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_INSTALLED_CONTROL_H_
