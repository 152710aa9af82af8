// The class object that makes simulated controls, for DllGetClassObject: each control fires its
// events as the activation that lasts chose (class_activation.h), through the creating thread's
// message queue without one.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_CLASS_FACTORY_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_CLASS_FACTORY_H_

#include <windows.h>
#include <unknwn.h>

#include <atomic>

namespace cash_changer_sim {

class ClassFactory final : public IClassFactory {
 public:
  ClassFactory();

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  // IClassFactory. No aggregation.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  ~ClassFactory();

  std::atomic<ULONG> refs_{1};
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_CLASS_FACTORY_H_
