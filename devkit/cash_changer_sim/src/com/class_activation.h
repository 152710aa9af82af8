// CashChangerSimActivate and CashChangerSimDeactivate: the process's one activation of the
// simulator's class (the activation context made from the class manifest in this DLL, active on
// the thread that activated it and on the threads created while it is), and the event option it
// chose, which every control made while it lasts follows, on whichever thread it is made.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_CLASS_ACTIVATION_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_CLASS_ACTIVATION_H_

#include <windows.h>

namespace cash_changer_sim {

// E_INVALIDARG for an unknown option bit; CO_E_OBJISREG while an activation lasts (made on any
// thread); the failure to make or activate the context; or S_OK. The activation counts as a
// server lock (DllCanUnloadNow answers S_FALSE) until it is taken back.
HRESULT ActivateClass(DWORD options);

// Takes the activation back, on the thread that made it, once the contexts that thread activated
// after it are taken back; otherwise (another thread, one of those contexts still active, or no
// activation) nothing happens.
void DeactivateClass();

// Whether a control made now fires its events from a worker thread of its own: the
// CASH_CHANGER_SIM_WORKER_EVENTS of the activation that lasts; false without one.
bool WorkerEventsChosen();

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_CLASS_ACTIVATION_H_
