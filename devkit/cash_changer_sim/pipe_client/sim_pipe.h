// What both ends of the simulated device's named pipe agree on: the pipe names, the claim that
// tells which process serves the shared name, the access a client is granted, and the limits and
// time bounds. The protocol itself (one request line in, one JSON line back) is described in
// devkit/cash_changer_sim/README.md ("The pipe").
#ifndef DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_SIM_PIPE_H_
#define DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_SIM_PIPE_H_

#include <windows.h>

#include <cstddef>
#include <string>

namespace sim_pipe {

// Every process's device serves \\.\pipe\torvane-sim-<pid>, its process id in decimal.
inline std::wstring PipeNameForProcess(DWORD process_id) {
  return L"\\\\.\\pipe\\torvane-sim-" + std::to_wstring(process_id);
}

// The device that started first while no other served it also answers here.
inline constexpr wchar_t kSharedPipeName[] = L"\\\\.\\pipe\\torvane-sim";

// The claim of the shared name: a named section of the session, four bytes holding the process id
// of the process that serves kSharedPipeName. It exists exactly while that process serves it.
inline constexpr wchar_t kSharedPipeClaimName[] = L"Local\\torvane-sim-shared-pipe";

// What the pipe's security descriptor grants, to the current user alone.
inline constexpr DWORD kClientAccess = FILE_GENERIC_READ | FILE_GENERIC_WRITE;

// A request line of more bytes than this (without its line end) is refused.
inline constexpr size_t kMaxRequestBytes = 8192;

// How long the pipe waits for the control's thread to take a request before answering that it was
// not carried out.
inline constexpr DWORD kAnswerTimeoutMs = 5000;

// At most this many clients are connected at once; a client beyond them waits for a free
// instance of the pipe (ERROR_PIPE_BUSY, then WaitNamedPipeW).
inline constexpr size_t kMaxConnections = 32;

}  // namespace sim_pipe

#endif  // DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_SIM_PIPE_H_
