// The class object that refuses to create the control.
#include "no_device.h"

#include <objbase.h>

namespace torvane_cli {

const CLSID kCashChangerClsid = {
    0xccb90032, 0xb81e, 0x11d2, {0xab, 0x74, 0x00, 0x40, 0x05, 0x4c, 0x37, 0x19}};

namespace {

// One static object serves every registration; COM's references to it need no counting.
class RefusingFactory final : public IClassFactory {
 public:
  // *object is cleared before the interface is checked, so a refused caller gets null and no stale
  // pointer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // Fixed counts suffice because the object is static and Release deletes nothing.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // Refuses whatever interface is asked for, and clears the result first.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override {
    if (object != nullptr) *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

RefusingFactory refusing_factory;

}  // namespace

HRESULT RefusedControlClass::Register() {
  // There is room for one cookie. A second registration would overwrite it, and the first could
  // then no longer be revoked.
  if (cookie_ != 0) return S_OK;
  return ::CoRegisterClassObject(kCashChangerClsid, &refusing_factory, CLSCTX_INPROC_SERVER,
                                 REGCLS_MULTIPLEUSE, &cookie_);
}

void RefusedControlClass::Revoke() {
  if (cookie_ != 0) ::CoRevokeClassObject(cookie_);
  // Zero marks "not registered", so the destructor does nothing after an explicit Revoke, and
  // Register can be called again.
  cookie_ = 0;
}

RefusedControlClass::~RefusedControlClass() { Revoke(); }

}  // namespace torvane_cli
