// Shared by the fake control's own tests.
#ifndef TORVANE_TESTS_FAKE_CONTROL_FAKE_CONTROL_TEST_UTIL_H_
#define TORVANE_TESTS_FAKE_CONTROL_FAKE_CONTROL_TEST_UTIL_H_

#include <windows.h>
#include <ole2.h>
#include <wrl/client.h>

#include <cstdio>
#include <string>

#include "fake_cash_changer.h"

namespace fake {

using Microsoft::WRL::ComPtr;

// HRESULTs compared as text, so that a failure shows them in hex.
inline std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

// For SCOPED_TRACE.
inline std::string Utf8ForTrace(const wchar_t* text) {
  int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], size, nullptr, nullptr);
  utf8.pop_back();
  return utf8;
}

// A fake made directly, not through COM; the ComPtr owns its one reference.
inline ComPtr<FakeCashChanger> NewFake() {
  ComPtr<FakeCashChanger> fake;
  fake.Attach(new FakeCashChanger());
  return fake;
}

// Creates the control as the plugin does: CoCreateInstance for IUnknown, OleRun, then the dual
// interface, and the IUnknown released.
inline HRESULT CreateAsPlugin(ComPtr<IDispatch>* control) {
  ComPtr<IUnknown> unknown;
  HRESULT hr = ::CoCreateInstance(kCashChangerClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(unknown.GetAddressOf()));
  if (FAILED(hr)) return hr;
  hr = ::OleRun(unknown.Get());
  if (FAILED(hr)) return hr;
  return unknown->QueryInterface(kCashChangerIid,
                                 reinterpret_cast<void**>(control->ReleaseAndGetAddressOf()));
}

// An owned BSTR for in/out arguments; Reset frees it.
class OwnedBstr {
 public:
  explicit OwnedBstr(const wchar_t* text)
      : value_(text == nullptr ? nullptr : ::SysAllocString(text)) {}
  ~OwnedBstr() { ::SysFreeString(value_); }
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;

  BSTR* address() { return &value_; }
  BSTR get() const { return value_; }
  std::wstring text() const {
    return value_ == nullptr ? std::wstring() : std::wstring(value_, ::SysStringLen(value_));
  }

 private:
  BSTR value_;
};

}  // namespace fake

#endif  // TORVANE_TESTS_FAKE_CONTROL_FAKE_CONTROL_TEST_UTIL_H_
