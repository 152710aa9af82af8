// Carrying out a control-surface request where it belongs, for CashChangerSimRequest and the
// pipe alike: on the thread of the control instance it concerns, as the device itself would act
// on that instance. The device's events go to the instance holding the claim, and nothing else a
// request does touches an instance's own state, so a request goes to the holder's thread, or,
// while nobody holds the claim, to the oldest instance's (in an app, its platform thread).
//
// - Called on that thread (an instance's own thread, also from inside a member call that pumps),
//   the request is carried out at once.
// - Called on another thread (the pipe's, a test's, the app's platform thread while the instance
//   lives on a device thread), it is handed to that thread's request window and waited for up to
//   sim_pipe::kAnswerTimeoutMs, without pumping. A thread that does not take it by then (busy in
//   a long member call, or gone) gets it never: the answer says it was not carried out
//   ("unanswered":true). So a request never deadlocks, and never runs under a member call of its
//   thread (unless that call pumps).
// - With no instance alive, the request is carried out on the calling thread when
//   `here_without_control`, else refused as unanswered.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_REQUEST_CARRIER_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_REQUEST_CARRIER_H_

#include <windows.h>

#include <string_view>

#include "surface/control_surface.h"

namespace cash_changer_sim {

// `stop` (or null) ends a wait early, answered as unanswered.
SurfaceAnswer CarryRequest(std::string_view line, HANDLE stop, bool here_without_control);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_REQUEST_CARRIER_H_
