// The class object that hands out fake controls to CoCreateInstance, and the registration that
// serves it through fake_control_class.dll and that DLL's class manifest.
#include <gtest/gtest.h>

#include <mutex>
#include <utility>

#include "devkit_support/module_path.h"
#include "fake_cash_changer.h"
#include "fake_control_class.h"

namespace fake {

// Shared by the registration and its class object, which COM may keep a little longer.
struct RegistrationState {
  std::mutex mutex;
  FakeControlRegistration::Mode mode = FakeControlRegistration::Mode::kCreates;
  HRESULT refusal = E_ACCESSDENIED;
  FakeCashChanger* next = nullptr;        // one reference, held by the registration
  std::vector<FakeCashChanger*> created;  // one reference each, held by the registration
};

namespace {

class ControlFactory final : public IClassFactory {
 public:
  explicit ControlFactory(std::shared_ptr<RegistrationState> state) : state_(std::move(state)) {}

  // IUnknown

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    // The caller gets its own reference, which it must give back through Release.
    AddRef();
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }

  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because refs_ is gone once the object deletes itself.
    ULONG refs = --refs_;
    if (refs == 0) delete this;
    return refs;
  }

  // IClassFactory

  // Hands out the prepared fake, or a new one. A fake that does not answer `iid` stays prepared.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    std::lock_guard<std::mutex> lock(state_->mutex);
    // Refusal comes before next is touched, so a fake prepared through Next() stays prepared.
    if (state_->mode == FakeControlRegistration::Mode::kRefusesCreation) return state_->refusal;
    if (state_->next == nullptr) state_->next = new FakeCashChanger();
    HRESULT hr = state_->next->QueryInterface(iid, object);
    if (FAILED(hr)) return hr;
    // QueryInterface gave the caller its own reference. The registration's reference moves from
    // next to created, so the count does not change here and a test can still inspect the fake
    // after the caller releases it.
    state_->created.push_back(state_->next);
    state_->next = nullptr;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  ~ControlFactory() = default;

  std::shared_ptr<RegistrationState> state_;
  // Starts at 1 for the registration that creates the factory; its destructor gives that reference
  // back.
  std::atomic<ULONG> refs_{1};
};

}  // namespace

FakeControlRegistration::FakeControlRegistration(Mode mode, HRESULT refusal)
    : state_(std::make_shared<RegistrationState>()) {
  state_->mode = mode;
  state_->refusal = refusal;
  factory_ = new ControlFactory(state_);
  FakeControlClassServe(factory_);
  // The program links the DLL, so it is loaded.
  const HMODULE dll = ::GetModuleHandleW(FAKE_CONTROL_CLASS_DLL);
  const std::wstring path = dll == nullptr ? std::wstring() : devkit_support::ModuleFilePath(dll);
  HRESULT hr = path.empty() ? HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) : context_.Activate(path);
  if (FAILED(hr)) {
    ADD_FAILURE() << "the fake control's class could not be activated: 0x" << std::hex << hr;
  }
}

FakeControlRegistration::~FakeControlRegistration() {
  if (context_.active() && !context_.Deactivate()) {
    ADD_FAILURE() << "the fake control's class could not be taken back: destroy the registration "
                     "on the thread that made it, after the contexts activated there since";
  }
  FakeControlClassServe(nullptr);
  factory_->Release();
  std::vector<FakeCashChanger*> fakes;
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    fakes = std::move(state_->created);
    state_->created.clear();
    if (state_->next != nullptr) fakes.push_back(state_->next);
    state_->next = nullptr;
  }
  for (FakeCashChanger* fake : fakes) fake->Release();
}

// Repeated calls give the same fake until CreateInstance hands it out; the call after that
// prepares another. With two creations, Created(0) is the first fake, Created(1) the second and
// Created(2) null.
FakeCashChanger& FakeControlRegistration::Next() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  if (state_->next == nullptr) state_->next = new FakeCashChanger();
  return *state_->next;
}

// Adds no reference: the pointer is borrowed from the registration, so a caller must not release
// it.
FakeCashChanger* FakeControlRegistration::Created(size_t i) {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return i < state_->created.size() ? state_->created[i] : nullptr;
}

size_t FakeControlRegistration::CreatedCount() const {
  std::lock_guard<std::mutex> lock(state_->mutex);
  return state_->created.size();
}

}  // namespace fake
