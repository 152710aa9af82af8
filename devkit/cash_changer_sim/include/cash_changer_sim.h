// The simulated cash changer's own entry points, beside its COM ones (DllGetClassObject,
// DllCanUnloadNow, DllRegisterServer, DllUnregisterServer): what our engine's tools and tests use
// to run the simulator without the registry and to act on the simulated device as a person at the
// till would.
//
// One process holds one simulated device. Every control instance in the process shares its money
// and its claim.
#ifndef DEVKIT_CASH_CHANGER_SIM_INCLUDE_CASH_CHANGER_SIM_H_
#define DEVKIT_CASH_CHANGER_SIM_INCLUDE_CASH_CHANGER_SIM_H_

#include <windows.h>

#ifdef CASH_CHANGER_SIM_LIBRARY
#define CASH_CHANGER_SIM_EXPORT __declspec(dllexport)
#else
#define CASH_CHANGER_SIM_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

// Options of CashChangerSimActivate.
// The control instances fire their events from a worker thread of their own instead of through the
// creating thread's message queue.
#define CASH_CHANGER_SIM_WORKER_EVENTS 0x1

// Serves the cash changer control's CLSID from this DLL without any registry entry: makes the
// activation context of the class manifest that the DLL carries (a comClass entry naming
// cash_changer_sim.dll, threading model Apartment) and activates it on the calling thread. From
// then on CoCreateInstance of the control on this thread, or on any thread created while the
// context is active (which starts with it active), creates a simulated control in the caller's
// apartment; a thread that was running before does not find it. With
// CASH_CHANGER_SIM_WORKER_EVENTS every control made until the deactivation fires its events from
// a worker thread of its own, on whichever thread it was made. Returns S_OK, or the failure;
// activating again (on any thread) before deactivating answers CO_E_OBJISREG, an unknown option
// bit E_INVALIDARG.
CASH_CHANGER_SIM_EXPORT HRESULT WINAPI CashChangerSimActivate(DWORD options);

// Takes the activation context back, on the thread that activated it, once every context that
// thread activated after it has been taken back (contexts are a stack per thread); called on
// another thread, too early, or without an activation, it does nothing. Threads created meanwhile
// keep the context they started with; control instances already created live on until their last
// reference goes.
CASH_CHANGER_SIM_EXPORT void WINAPI CashChangerSimDeactivate(void);

// Carries out one action on the simulated device's control surface. `request` is one line in the
// grammar of the torvane command's "sim" lines, without the word "sim" (for example
// "insert 1000:2,500:1", "take", "jam", "fail DispenseChange 114 201", "state"). *answer receives
// one line of JSON, without a line end, allocated by the simulator and freed with
// CashChangerSimFree:
//   {"sim":"state","stock":TEXT,"escrow":TEXT,"exit":TEXT,"cashbox":TEXT,
//    "depositStatus":N,"deviceStatus":N,"state":TEXT,"claimed":BOOL,
//    "realtime":BOOL,"change":TEXT,"pump":BOOL}                        for "state";
//   {"sim":ACTION,"ok":true}                                           for another action done;
//   {"sim":ACTION,"ok":false,"error":TEXT}                             refused, or not understood;
//   {"sim":ACTION,"ok":false,"error":TEXT,"unanswered":true}           not carried out: the thread
//                                                                      it belongs to did not take
//                                                                      it within 5 s.
// An answer of "take" and of "cashbox empty" also has "taken":TEXT (the cash taken, as a
// cash-counts text), and one of "help" "actions":[TEXT...] (a usage line per action). The grammar
// of the lines and the meaning of each action are in devkit/cash_changer_sim/README.md.
// Returns 0 when the action was carried out, 1 when it was refused, not understood or not carried
// out. May be called on any thread: the action is carried out on the thread of the control
// instance holding the claim (else of the oldest instance; with none, on the calling thread), at
// once when that is the calling thread, else handed to it and waited for, without pumping, up to
// 5 s. Events the action causes are fired on their instance's thread, as the device would fire
// them.
CASH_CHANGER_SIM_EXPORT int WINAPI CashChangerSimRequest(const char* request, char** answer);

// Frees an answer of CashChangerSimRequest. Null is ignored.
CASH_CHANGER_SIM_EXPORT void WINAPI CashChangerSimFree(char* answer);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // DEVKIT_CASH_CHANGER_SIM_INCLUDE_CASH_CHANGER_SIM_H_
