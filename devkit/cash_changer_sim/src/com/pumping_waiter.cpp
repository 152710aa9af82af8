// Waiting while pumping the thread's messages.
#include "com/pumping_waiter.h"

namespace cash_changer_sim {
namespace {

// What is left of a wait that ends at `deadline` (GetTickCount64), INFINITE for none.
DWORD Left(bool forever, ULONGLONG deadline) {
  if (forever) return INFINITE;
  const ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

}  // namespace

PumpingWaiter::PumpingWaiter() : woken_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

PumpingWaiter::~PumpingWaiter() {
  if (woken_ != nullptr) ::CloseHandle(woken_);
}

void PumpingWaiter::Wake() {
  if (woken_ != nullptr) ::SetEvent(woken_);
}

Waiter::End PumpingWaiter::Wait(long milliseconds) {
  const bool forever = milliseconds == kForever;
  const ULONGLONG deadline =
      ::GetTickCount64() + static_cast<ULONGLONG>(forever ? 0 : milliseconds);
  const DWORD handle_count = woken_ != nullptr ? 1 : 0;
  for (;;) {
    // What is in the queue first: MWMO_INPUTAVAILABLE also wakes for messages already seen.
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
        return End::kQuit;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
      if (handle_count != 0 && ::WaitForSingleObject(woken_, 0) == WAIT_OBJECT_0) {
        return End::kWoken;
      }
    }
    const DWORD left = Left(forever, deadline);
    const DWORD woke = ::MsgWaitForMultipleObjectsEx(handle_count, &woken_, left, QS_ALLINPUT,
                                                     MWMO_INPUTAVAILABLE);
    if (handle_count != 0 && woke == WAIT_OBJECT_0) return End::kWoken;
    if (woke == WAIT_OBJECT_0 + handle_count) continue;
    if (woke == WAIT_TIMEOUT) return End::kTimedOut;
    // The wait itself failed: the rest without pumping.
    if (handle_count == 0) {
      ::Sleep(Left(forever, deadline));
      return End::kTimedOut;
    }
    return ::WaitForSingleObject(woken_, Left(forever, deadline)) == WAIT_OBJECT_0
               ? End::kWoken
               : End::kTimedOut;
  }
}

void DelayCall(long milliseconds, bool pump) {
  if (milliseconds <= 0) return;
  if (!pump) {
    ::Sleep(static_cast<DWORD>(milliseconds));
    return;
  }
  PumpingWaiter waiter;
  waiter.Wait(milliseconds);
}

}  // namespace cash_changer_sim
