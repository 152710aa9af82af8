// The class object served through fake_control_class.dll, and the DLL's COM entry points.
#include "fake_control_class.h"

#include <objbase.h>

#include <mutex>

#include "devkit_support/control_identities.h"

namespace {

std::mutex g_mutex;
IClassFactory* g_factory = nullptr;  // one reference

}  // namespace

extern "C" FAKE_CONTROL_CLASS_EXPORT void WINAPI FakeControlClassServe(IClassFactory* factory) {
  if (factory != nullptr) factory->AddRef();
  IClassFactory* previous = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    previous = g_factory;
    g_factory = factory;
  }
  if (previous != nullptr) previous->Release();
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, devkit_support::kControlClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_factory == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory->QueryInterface(iid, object);
}

// The class object and the fakes it makes live in the test program, not here: unloading the DLL
// never strands them.
STDAPI DllCanUnloadNow() { return S_OK; }
