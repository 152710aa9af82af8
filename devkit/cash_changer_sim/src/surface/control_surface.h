// The control surface's one entry: a request line in, one line of JSON out. Whatever carries the
// lines (CashChangerSimRequest, the pipe) hands each one to HandleRequest on the thread of the
// control instance it concerns (com/request_carrier.h).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_SURFACE_CONTROL_SURFACE_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_SURFACE_CONTROL_SURFACE_H_

#include <string>
#include <string_view>

#include "model/device.h"

namespace cash_changer_sim {

struct SurfaceAnswer {
  // 0 when the action was carried out, 1 when it was refused or not understood.
  int status = 1;
  // One line of JSON, without a line end:
  //   {"sim":"state","stock":TEXT,"escrow":TEXT,"exit":TEXT,"cashbox":TEXT,
  //    "depositStatus":N,"deviceStatus":N,"state":TEXT,"claimed":BOOL,
  //    "realtime":BOOL,"change":"full"|"greedy","pump":BOOL}               for "state";
  //   {"sim":ACTION,"ok":true}                                            for another action done,
  //     with "taken":TEXT added for "take" and "cashbox empty", and "actions":[TEXT...] for
  //     "help";
  //   {"sim":ACTION,"ok":false,"error":TEXT}                              refused, or not
  //     understood; TEXT says what was expected.
  std::string json;
};

SurfaceAnswer HandleRequest(Device& device, std::string_view line);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_SURFACE_CONTROL_SURFACE_H_
