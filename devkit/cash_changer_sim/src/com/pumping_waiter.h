// PumpingWaiter: a member call's wait that pumps the calling thread's messages meanwhile, as
// COM's modal loop does (the control surface's `pump on`): MsgWaitForMultipleObjectsEx, then
// PeekMessage, TranslateMessage and DispatchMessage for whatever came, until the wait ends. A
// WM_QUIT it takes is posted again (PostQuitMessage with its exit code) and ends the wait early.
//
// It holds no lock of the simulator while it pumps: a message it dispatches may call into the
// simulator again (any member of any instance, a control-surface request, the release of an
// instance's last reference).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_PUMPING_WAITER_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_PUMPING_WAITER_H_

#include <windows.h>

#include "model/waiter.h"

namespace cash_changer_sim {

class PumpingWaiter final : public Waiter {
 public:
  PumpingWaiter();
  ~PumpingWaiter();
  PumpingWaiter(const PumpingWaiter&) = delete;
  PumpingWaiter& operator=(const PumpingWaiter&) = delete;

  End Wait(long milliseconds) override;
  void Wake() override;

 private:
  HANDLE woken_ = nullptr;  // auto-reset
};

// The delay of a member call (`delay MEMBER MS`, `delays realistic`): `milliseconds` of nothing,
// pumping the thread's messages when `pump`, else blocking it without taking any message.
void DelayCall(long milliseconds, bool pump);

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_PUMPING_WAITER_H_
