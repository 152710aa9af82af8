// Finding the simulated devices that run on the machine: every process of a process snapshot
// (CreateToolhelp32Snapshot) is probed for its pipe, \\.\pipe\torvane-sim-<pid>, and each one
// found is asked for its state. The pipe folder is never listed.
#ifndef DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_SIM_PIPE_LIST_H_
#define DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_SIM_PIPE_LIST_H_

#include <windows.h>

#include <string>
#include <vector>

namespace sim_pipe {

struct RunningSimulator {
  DWORD process_id = 0;
  std::wstring executable;  // the process's file name, as the snapshot gives it
  bool shared = false;      // it also answers on kSharedPipeName
  bool answered = false;
  std::string state;        // its answer to "state" (one JSON line), when it answered
  std::string error;        // why not, when it did not
};

// Every process whose device serves its pipe, in the snapshot's order; each is given up to
// `timeout_ms` to connect and as long again to answer.
std::vector<RunningSimulator> ListRunningSimulators(DWORD timeout_ms);

// The process that serves kSharedPipeName, read from its claim; 0 when none does.
DWORD SharedPipeServer();

}  // namespace sim_pipe

#endif  // DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_SIM_PIPE_LIST_H_
