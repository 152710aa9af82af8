// The process's request service: the threads of the live control instances that take
// control-surface requests (request_carrier.h routes each request to one of them), and the pipe
// (pipe/pipe_server.h), served while any control instance lives. The first control's creation
// starts the pipe thread; the release of the last control stops it and joins it, on the releasing
// thread (never inside DllMain). While the thread lives, the DLL counts as in use (DllCanUnloadNow
// answers S_FALSE).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_PIPE_SERVICE_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_PIPE_SERVICE_H_

#include <memory>

#include "pipe/request_router.h"

namespace cash_changer_sim {

// A control was made: its thread takes requests from now on (through `target`).
void ServeControl(const std::shared_ptr<RequestTarget>& target);
// A control goes: its thread takes no more; after the last control, the pipe is stopped.
void StopServingControl(const RequestTarget* target);
// Where a request goes now: the target of the instance holding the claim, else the oldest; null
// while no control lives.
std::shared_ptr<RequestTarget> RouteRequest();

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_PIPE_SERVICE_H_
