// The simulated cash changer's own entry points (cash_changer_sim.h), loaded at run time from
// cash_changer_sim.dll.
#ifndef DEVKIT_CLI_SIMULATOR_API_H_
#define DEVKIT_CLI_SIMULATOR_API_H_

#include <cash_changer_sim.h>

#include <string>

namespace torvane_cli {

struct SimulatorApi {
  HMODULE module = nullptr;
  decltype(&CashChangerSimActivate) activate = nullptr;
  decltype(&CashChangerSimDeactivate) deactivate = nullptr;
  decltype(&CashChangerSimRequest) request = nullptr;
  decltype(&CashChangerSimFree) free = nullptr;
};

// Loads the simulator at `path` and finds its functions; false with *error otherwise. The DLL
// stays loaded for the life of the process.
bool LoadSimulatorApi(const std::wstring& path, SimulatorApi* api, std::string* error);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_SIMULATOR_API_H_
