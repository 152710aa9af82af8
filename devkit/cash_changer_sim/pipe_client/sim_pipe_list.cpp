// The process snapshot, the probe of each process's pipe, and the claim of the shared name.
#include "sim_pipe_list.h"

#include <tlhelp32.h>

#include "sim_pipe.h"
#include "sim_pipe_client.h"

namespace sim_pipe {

// Finds simulators by trying to connect to the pipe name of each process in a snapshot, and tells
// from the claim section which one serves the shared name. The claim is read once, before the
// walk, so the shared marks all rest on the same answer.
DWORD SharedPipeServer() {
  HANDLE claim = ::OpenFileMappingW(FILE_MAP_READ, FALSE, kSharedPipeClaimName);
  if (claim == nullptr) return 0;
  DWORD process_id = 0;
  const void* view = ::MapViewOfFile(claim, FILE_MAP_READ, 0, 0, sizeof(DWORD));
  if (view != nullptr) {
    process_id = *static_cast<const volatile DWORD*>(view);
    ::UnmapViewOfFile(view);
  }
  ::CloseHandle(claim);
  return process_id;
}

std::vector<RunningSimulator> ListRunningSimulators(DWORD timeout_ms) {
  std::vector<RunningSimulator> found;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return found;
  const DWORD shared = SharedPipeServer();
  PROCESSENTRY32W entry = {};
  // Process32FirstW fails unless the size is set beforehand.
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == 0) continue;
    SimPipeClient client;
    std::string error;
    const SimPipeClient::Connected connected =
        client.Connect(PipeNameForProcess(entry.th32ProcessID), timeout_ms, &error);
    // The usual case: most processes have no such pipe, and one that ended since the snapshot has
    // none either. A pipe that exists but fails is still listed, with its error.
    if (connected == SimPipeClient::Connected::kNoPipe) continue;
    RunningSimulator simulator;
    simulator.process_id = entry.th32ProcessID;
    simulator.executable = entry.szExeFile;
    simulator.shared = shared != 0 && shared == entry.th32ProcessID;
    if (connected == SimPipeClient::Connected::kYes) {
      simulator.answered = client.Request("state", timeout_ms, &simulator.state, &error);
    }
    // Holds the message of whichever step failed, Connect or Request.
    if (!simulator.answered) simulator.error = error;
    found.push_back(std::move(simulator));
  }
  ::CloseHandle(snapshot);
  return found;
}

}  // namespace sim_pipe
