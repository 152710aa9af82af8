// torvane_no_device.dll: the cash changer control's class for the torvane command's --no-device.
// Its class object refuses to create anything (CLASS_E_CLASSNOTAVAILABLE, which creating the
// control answers), so a session runs as on a till without a device. The DLL carries the class
// manifest that names it; the command activates that on its platform thread (no_device.h).
#include <windows.h>
#include <objbase.h>

#include <atomic>

#include "devkit_support/control_identities.h"

namespace {

// References to the class object and server locks, which DllCanUnloadNow answers from.
std::atomic<long> g_uses{0};

// One static object serves every request; its references only keep the DLL loaded.
class RefusingFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++g_uses) + 1; }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--g_uses) + 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override {
    if (object != nullptr) *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock) {
      ++g_uses;
    } else {
      --g_uses;
    }
    return S_OK;
  }
};

RefusingFactory refusing_factory;

}  // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, devkit_support::kControlClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return refusing_factory.QueryInterface(iid, object);
}

STDAPI DllCanUnloadNow() { return g_uses.load() == 0 ? S_OK : S_FALSE; }
