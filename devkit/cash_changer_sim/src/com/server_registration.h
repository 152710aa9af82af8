// The registry entries of the control's class and ProgIDs under HKEY_CLASSES_ROOT, as regsvr32
// writes and removes them through DllRegisterServer and DllUnregisterServer.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_SERVER_REGISTRATION_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_SERVER_REGISTRATION_H_

#include <windows.h>

namespace cash_changer_sim {

// CLSID\{...} with InprocServer32 (this DLL, ThreadingModel Apartment), ProgID and
// VersionIndependentProgID; OPOS.CashChanger and OPOS.CashChanger.1.16 with their CLSID. Entries
// already there (an installed control's) are overwritten.
HRESULT RegisterServer();
// Removes the class only when its InprocServer32 is a DLL of this one's file name, and the ProgIDs
// only when they name the class and it is gone; another server's entries stay and the answer is
// SELFREG_E_CLASS.
HRESULT UnregisterServer();

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_SERVER_REGISTRATION_H_
