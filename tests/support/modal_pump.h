// ModalPump: a message loop inside a control's member, as a control that pumps while it waits
// runs one (and COM's modal loop does for a control out of process): it dispatches the calling
// thread's messages for a while, and a WM_QUIT it takes is posted again and ends it early.
#ifndef TORVANE_TESTS_SUPPORT_MODAL_PUMP_H_
#define TORVANE_TESTS_SUPPORT_MODAL_PUMP_H_

#include <windows.h>

namespace torvane_test {

// Pumps for `milliseconds`; true when a WM_QUIT ended it (posted again for the loops outside).
inline bool ModalPump(DWORD milliseconds) {
  const ULONGLONG deadline = ::GetTickCount64() + milliseconds;
  for (;;) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        ::PostQuitMessage(static_cast<int>(message.wParam));
        return true;
      }
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return false;
    ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                  MWMO_INPUTAVAILABLE);
  }
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_SUPPORT_MODAL_PUMP_H_
