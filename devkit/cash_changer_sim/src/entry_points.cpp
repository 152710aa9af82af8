// The DLL's exports: the four COM server entry points and the simulator's own entry points of
// cash_changer_sim.h. Nothing raised leaves any of them.
#include <windows.h>
#include <objbase.h>

#include <cstring>
#include <new>
#include <string>

#include "cash_changer_sim.h"
#include "com/class_activation.h"
#include "com/class_factory.h"
#include "com/module.h"
#include "com/request_carrier.h"
#include "com/server_registration.h"
#include "devkit_support/control_identities.h"
#include "surface/control_surface.h"

namespace {

using cash_changer_sim::ClassFactory;

char* CopyAnswer(const std::string& json) {
  // Allocated with new[] to match the delete[] in CashChangerSimFree. It returns null instead of
  // throwing, since it is also called from a catch handler, where a new exception would leave the
  // export.
  char* copy = new (std::nothrow) char[json.size() + 1];
  if (copy != nullptr) std::memcpy(copy, json.c_str(), json.size() + 1);
  return copy;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    // Stored at load because the window classes and the registration need the DLL's own handle,
    // not the program's.
    cash_changer_sim::SetModuleInstance(instance);
    ::DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, devkit_support::kControlClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) ClassFactory();
  if (factory == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

STDAPI DllCanUnloadNow() { return cash_changer_sim::ModuleInUse() ? S_FALSE : S_OK; }

STDAPI DllRegisterServer() {
  try {
    return cash_changer_sim::RegisterServer();
  } catch (...) {
    return E_UNEXPECTED;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return cash_changer_sim::UnregisterServer();
  } catch (...) {
    return E_UNEXPECTED;
  }
}

extern "C" {

CASH_CHANGER_SIM_EXPORT HRESULT WINAPI CashChangerSimActivate(DWORD options) {
  try {
    return cash_changer_sim::ActivateClass(options);
  } catch (...) {
    return E_UNEXPECTED;
  }
}

CASH_CHANGER_SIM_EXPORT void WINAPI CashChangerSimDeactivate(void) {
  try {
    cash_changer_sim::DeactivateClass();
  } catch (...) {
  }
}

CASH_CHANGER_SIM_EXPORT int WINAPI CashChangerSimRequest(const char* request, char** answer) {
  if (answer == nullptr) return 1;
  *answer = nullptr;
  try {
    if (request == nullptr) {
      *answer = CopyAnswer(R"({"sim":"","ok":false,"error":"expected a request line, got none"})");
      return 1;
    }
    // On the thread of the instance the request concerns (the caller's own, or handed over).
    const cash_changer_sim::SurfaceAnswer result =
        cash_changer_sim::CarryRequest(request, nullptr, true);
    *answer = CopyAnswer(result.json);
    return result.status;
  } catch (...) {
    *answer = CopyAnswer(R"({"sim":"","ok":false,"error":"the simulator failed to answer"})");
    return 1;
  }
}

// Takes answers from CashChangerSimRequest; null is allowed, as delete[] ignores it.
CASH_CHANGER_SIM_EXPORT void WINAPI CashChangerSimFree(char* answer) { delete[] answer; }

}  // extern "C"
