// `torvane sim ACTION ...` and `torvane sim list`: the simulator of another process (an app's, or
// a torvane session's), reached through its pipe, with no session of this process's own.
#ifndef DEVKIT_CLI_REMOTE_SIM_H_
#define DEVKIT_CLI_REMOTE_SIM_H_

#include <string>

#include "options.h"
#include "output.h"

namespace torvane_cli {

// The exit statuses of `torvane sim`.
inline constexpr int kRemoteCarriedOut = 0;
inline constexpr int kRemoteRefused = 1;     // refused, or the line was bad
inline constexpr int kRemoteNoAnswer = 2;    // no simulator answered (none found by list)

// Sends `remote.request` to the simulator that `remote` names and prints its answer on `output`;
// or, for `remote.list`, prints every running simulator. Returns the exit status; for
// kRemoteNoAnswer, *error says why (for standard error).
int RunRemoteSim(const RemoteSim& remote, Output* output, std::string* error);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_REMOTE_SIM_H_
