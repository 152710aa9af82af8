// --no-device: a class object for the cash changer control's CLSID that refuses to create
// anything, registered in the calling thread's apartment. It is found before any registry entry,
// so creating the control fails even where a control (or the simulator) is registered.
#ifndef DEVKIT_CLI_NO_DEVICE_H_
#define DEVKIT_CLI_NO_DEVICE_H_

#include <windows.h>

namespace torvane_cli {

// {CCB90032-B81E-11D2-AB74-0040054C3719}: the OPOS CashChanger control.
extern const CLSID kCashChangerClsid;

// The registration, revoked by the destructor (on the same thread).
class RefusedControlClass {
 public:
  RefusedControlClass() = default;
  ~RefusedControlClass();
  RefusedControlClass(const RefusedControlClass&) = delete;
  RefusedControlClass& operator=(const RefusedControlClass&) = delete;

  // Registers the class object; COM must be initialised on the thread.
  HRESULT Register();
  // Revokes it (before COM is uninitialised on the thread); done again by the destructor.
  void Revoke();

 private:
  DWORD cookie_ = 0;
};

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_NO_DEVICE_H_
