// The security identifier of the user that the calling process runs as (from its token), which
// the pipe grants access to and which a client expects to own the pipe.
#ifndef DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_CURRENT_USER_H_
#define DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_CURRENT_USER_H_

#include <windows.h>

#include <vector>

namespace sim_pipe {

// The SID's bytes; empty when the token could not be read.
std::vector<BYTE> CurrentUserSid();

// Whether `sid` is the current user's SID.
bool IsCurrentUser(PSID sid);

}  // namespace sim_pipe

#endif  // DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_CURRENT_USER_H_
