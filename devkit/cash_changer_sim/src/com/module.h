// What the DLL keeps for its whole life: its module handle, the count of live COM objects and
// server locks that DllCanUnloadNow answers from, and the process's one simulated device.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_MODULE_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_MODULE_H_

#include <windows.h>

#include "model/device.h"

namespace cash_changer_sim {

HINSTANCE ModuleInstance();
void SetModuleInstance(HINSTANCE instance);

// Every control and class object counts itself for its life; LockServer counts a lock.
void ObjectCreated();
void ObjectDestroyed();
void LockModule();
void UnlockModule();
bool ModuleInUse();

// The simulated device that every control instance of the process shares.
Device& TheDevice();

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_MODULE_H_
