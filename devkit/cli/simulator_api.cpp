// Finding the simulator's functions in cash_changer_sim.dll.
#include "simulator_api.h"

#include "dll_functions.h"
#include "message_text.h"

namespace torvane_cli {

// Loads the DLL and looks up its four entry points into a local table, which is copied to *api
// only once it is complete, so a failed load leaves *api as it was.
bool LoadSimulatorApi(const std::wstring& path, SimulatorApi* api, std::string* error) {
  std::string load_error;
  HMODULE module = LoadDll(path, &load_error);
  if (module == nullptr) {
    *error = "cannot load the simulator " + load_error;
    return false;
  }
  SimulatorApi found;
  found.module = module;
  std::string missing;
  FindFunction(module, "CashChangerSimActivate", &found.activate, &missing);
  FindFunction(module, "CashChangerSimDeactivate", &found.deactivate, &missing);
  FindFunction(module, "CashChangerSimRequest", &found.request, &missing);
  FindFunction(module, "CashChangerSimFree", &found.free, &missing);
  // The four lookups share `missing`, so one test after the last of them covers them all.
  if (!missing.empty()) {
    *error = sim_pipe::Utf8Text(path) + " is not the simulator: it lacks " + missing;
    return false;
  }
  *api = found;
  return true;
}

}  // namespace torvane_cli
