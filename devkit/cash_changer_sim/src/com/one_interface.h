// QueryInterface for the DLL's COM objects that have one interface besides IUnknown (the class
// object, the connection point and its enumerator).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_ONE_INTERFACE_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_ONE_INTERFACE_H_

#include <windows.h>
#include <unknwn.h>

namespace cash_changer_sim {

// `self`, with a reference added, when `iid` is IUnknown or `own` (the IID of Interface);
// E_NOINTERFACE (and *object null) otherwise.
template <typename Interface>
HRESULT QueryOneInterface(Interface* self, REFIID own, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, own)) return E_NOINTERFACE;
  self->AddRef();
  *object = self;
  return S_OK;
}

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_ONE_INTERFACE_H_
