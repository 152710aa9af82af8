// The control surface's requests: one line each, a word for the action and its arguments. The
// grammar (every action is listed by "help"):
//
//   help                              the actions, one usage line each
//   state                             the money and the state (the answer of the header's form)
//   reset                             the starting float, no deposit, jam, faults or delays
//   insert CASHCOUNTS                 insert cash: during a deposit into the escrow, counted one item
//                                     at a time in the order given; in supply mode into the stock
//   stock CASHCOUNTS                  set the stock of the denominations named
//   take                              take the cash from the exit
//   jam                               jam the mechanism
//   clear                             clear the jam
//   cashbox open|close|empty          take the cash box out, put it back, empty it (while out)
//   fail MEMBER CODE [EXTENDED]       the next call of MEMBER answers that OPOS result (a property
//                                     put: ResultCode), without effect
//   fail MEMBER com HRESULT [direct]  the next call of MEMBER fails at the COM level: through
//                                     DISP_E_EXCEPTION and its EXCEPINFO, or with `direct` returned
//                                     by Invoke itself with an error object
//   fail none                         no more injected failures
//   delay MEMBER MS                   every call of MEMBER blocks its caller MS milliseconds first
//   delays realistic|zero             seconds-long delays for the slow operations, or none
//   status-text [TEXT]                the DirectIO 10 status text (UTF-8, the rest of the line);
//                                     without TEXT the text made from the device's state again
//   burst COUNT [FIRST]               the holder's event thread fires COUNT StatusUpdateEvents
//                                     numbered FIRST (default 1), FIRST+1, ... as fast as it can
//   burst for MS [FIRST]              the same for MS milliseconds
//   burst stop                        ends the burst
//   burst                             how many the burst has fired, and whether it goes on
//   calls                             how many calls each member has had
//   calls clear                       the call counts back to zero
//   realtime on|off                   the RealTimeDataEnabled that Open gives (on at the start)
//   change greedy|full                DispenseChange's change-maker: largest first without going
//                                     back, or the full search (the start)
//   pump on|off                       member calls pump their thread's messages while they wait
//                                     (off at the start)
//
// CASHCOUNTS is a list of VALUE:COUNT entries separated by "," (one ";" may stand for a ","), in
// any order: "1000:2,500:1". MEMBER is a member name of the control, in any case. Numbers are
// decimal; an HRESULT may also be 0x followed by up to 8 hex digits. Words are separated by blanks;
// a line end (LF or CR LF) is ignored.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_SURFACE_REQUEST_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_SURFACE_REQUEST_H_

#include <optional>
#include <string>
#include <vector>

#include "model/injections.h"
#include "model/members.h"
#include "money/cash_counts.h"
#include "money/change_search.h"

namespace cash_changer_sim {

struct Request {
  enum class Action {
    kHelp,
    kState,
    kReset,
    kInsert,
    kStock,
    kTake,
    kJam,
    kClear,
    kCashBoxOpen,
    kCashBoxClose,
    kCashBoxEmpty,
    kFail,
    kFailNone,
    kDelay,
    kDelaysRealistic,
    kDelaysZero,
    kStatusText,
    kBurst,
    kBurstFor,
    kBurstStop,
    kBurstState,
    kCalls,
    kCallsClear,
    kRealTime,
    kChange,
    kPump,
  };
  Action action = Action::kHelp;
  std::vector<Item> items;          // insert, stock
  Member member = Member::kOpen;    // fail, delay
  Fault fault;                      // fail
  long milliseconds = 0;            // delay, burst for
  long count = 0;                   // burst
  long first = 1;                   // burst, burst for
  std::optional<std::string> text;  // status-text; nothing for the text made from the state
  bool on = false;                  // realtime, pump
  ChangeMaker change = ChangeMaker::kFull;  // change
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_SURFACE_REQUEST_H_
