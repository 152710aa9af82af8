// TearOff: what the fake control's tear-offs (the connection point container, the connection
// point, the runnable object) share: an object of its own with its own reference count, holding
// one reference on the control while it lives, with every Release by a holder logged under the
// tear-off's name. Internal to the fake control.
#ifndef TORVANE_TESTS_FAKE_CONTROL_TEAR_OFF_H_
#define TORVANE_TESTS_FAKE_CONTROL_TEAR_OFF_H_

#include <windows.h>

#include <atomic>
#include <mutex>

#include "fake_cash_changer.h"
#include "fake_state.h"

namespace fake {

template <typename Interface>
class TearOff : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override {
    ++state_->tear_off_refs;
    return ++refs_;
  }

  ULONG STDMETHODCALLTYPE Release() override {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->release_log.push_back(name_);
    }
    --state_->tear_off_refs;
    ULONG refs = --refs_;
    if (refs == 0) {
      FakeCashChanger* control = control_;
      delete this;
      control->ReleaseInternal();
    }
    return refs;
  }

 protected:
  TearOff(FakeCashChanger* control, FakeState* state, const char* name)
      : control_(control), state_(state), name_(name) {
    control_->AddRefInternal();
    ++state_->tear_off_refs;
  }
  virtual ~TearOff() = default;

  FakeCashChanger* control_;
  FakeState* state_;

 private:
  const char* name_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace fake

#endif  // TORVANE_TESTS_FAKE_CONTROL_TEAR_OFF_H_
