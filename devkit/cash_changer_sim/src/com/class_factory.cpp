// The class object.
#include "com/class_factory.h"

#include "com/class_activation.h"
#include "com/module.h"
#include "com/one_interface.h"
#include "com/sim_control.h"

namespace cash_changer_sim {

// Answers a client's request for a control by passing it to SimControl::Create, while each factory
// counts as a module object from its construction until its last Release deletes it.
ClassFactory::ClassFactory() { ObjectCreated(); }

ClassFactory::~ClassFactory() { ObjectDestroyed(); }

HRESULT ClassFactory::QueryInterface(REFIID iid, void** object) {
  return QueryOneInterface<IClassFactory>(this, IID_IClassFactory, iid, object);
}

ULONG ClassFactory::AddRef() { return ++refs_; }

ULONG ClassFactory::Release() {
  const ULONG refs = --refs_;
  if (refs == 0) delete this;
  return refs;
}

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  // The event option is read at each call, so one factory kept across an activation or its end can
  // make controls of both kinds.
  return SimControl::Create(WorkerEventsChosen(), iid, object);
}

HRESULT ClassFactory::LockServer(BOOL lock) {
  if (lock) {
    LockModule();
  } else {
    UnlockModule();
  }
  return S_OK;
}

}  // namespace cash_changer_sim
