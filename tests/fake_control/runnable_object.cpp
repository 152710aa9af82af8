// The fake control's runnable object: the IRunnableObject tear-off that the control answers after
// AnswerRunnable, so that OleRun finds it and runs the control, with the scripted outcome.
#include <windows.h>
#include <objidl.h>

#include <mutex>

#include "fake_cash_changer.h"
#include "fake_state.h"
#include "tear_off.h"

namespace fake {
namespace {

class RunnableTearOff final : public TearOff<IRunnableObject> {
 public:
  RunnableTearOff(FakeCashChanger* control, FakeState* state)
      : TearOff(control, state, "runnable object") {}

  // IUnknown. Part of the control's identity: everything but IRunnableObject is the control's
  // answer.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid != IID_IRunnableObject) return control_->QueryInterface(iid, object);
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      if (state_->IsRefused(iid)) return E_NOINTERFACE;
    }
    AddRef();
    *object = static_cast<IRunnableObject*>(this);
    return S_OK;
  }

  // IRunnableObject

  HRESULT STDMETHODCALLTYPE GetRunningClass(CLSID* clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = kControlClsid;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE Run(IBindCtx*) override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    ++state_->run_calls;
    return state_->run_result.value_or(S_OK);
  }

  // Running once a Run has been called that answers success.
  BOOL STDMETHODCALLTYPE IsRunning() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->run_calls > 0 && SUCCEEDED(state_->run_result.value_or(S_OK)) ? TRUE : FALSE;
  }

  HRESULT STDMETHODCALLTYPE LockRunning(BOOL, BOOL) override { return S_OK; }

  HRESULT STDMETHODCALLTYPE SetContainedObject(BOOL) override { return S_OK; }

 private:
  ~RunnableTearOff() override = default;
};

}  // namespace

IRunnableObject* NewRunnableObject(FakeCashChanger* control, FakeState* state) {
  return new RunnableTearOff(control, state);
}

}  // namespace fake
