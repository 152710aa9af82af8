// Shared by the fake control's own tests.
#ifndef TORVANE_TESTS_FAKE_CONTROL_FAKE_CONTROL_TEST_UTIL_H_
#define TORVANE_TESTS_FAKE_CONTROL_FAKE_CONTROL_TEST_UTIL_H_

#include <windows.h>
#include <ole2.h>

#include <string>

#include "bstr_content.h"
#include "devkit_support/utf8_text.h"
#include "fake_cash_changer.h"
#include "hresult_text.h"

namespace fake {

using devkit_support::Utf8FromWide;
using torvane_test::Hex;
using torvane_test::OwnedBstr;

// One COM reference, owned. (Not WRL's ComPtr: mingw-w64's Attach takes a reference of its own,
// where MSVC's takes over the caller's, so tests using it would count differently.)
template <class T>
class Ref {
 public:
  Ref() = default;
  ~Ref() { Reset(); }
  Ref(Ref&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      Reset();
      ptr_ = other.ptr_;
      other.ptr_ = nullptr;
    }
    return *this;
  }
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;

  // Takes over a reference the caller holds.
  static Ref Adopt(T* ptr) {
    Ref ref;
    ref.ptr_ = ptr;
    return ref;
  }

  T* Get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  // For an out-parameter; releases what the Ref held.
  T** Out() {
    Reset();
    return &ptr_;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }
  T* Detach() {
    T* ptr = ptr_;
    ptr_ = nullptr;
    return ptr;
  }
  void Reset() {
    if (ptr_ != nullptr) {
      T* ptr = ptr_;
      ptr_ = nullptr;
      ptr->Release();
    }
  }

 private:
  T* ptr_ = nullptr;
};

// A fake made directly, not through COM; the Ref owns its one reference.
inline Ref<FakeCashChanger> NewFake() { return Ref<FakeCashChanger>::Adopt(new FakeCashChanger()); }

// Creates the control as the plugin does: CoCreateInstance for IUnknown, OleRun, then the dual
// interface, and the IUnknown released.
inline HRESULT CreateAsPlugin(Ref<IDispatch>* control) {
  Ref<IUnknown> unknown;
  HRESULT hr =
      ::CoCreateInstance(kControlClsid, nullptr, CLSCTX_ALL, IID_IUnknown, unknown.OutVoid());
  if (FAILED(hr)) return hr;
  hr = ::OleRun(unknown.Get());
  if (FAILED(hr)) return hr;
  return unknown->QueryInterface(kControlIid, control->OutVoid());
}

}  // namespace fake

#endif  // TORVANE_TESTS_FAKE_CONTROL_FAKE_CONTROL_TEST_UTIL_H_
