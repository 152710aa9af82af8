// Helpers for tests that call an IDispatch directly: owned VARIANTs and EXCEPINFOs, arguments built
// in parameter order and passed reversed as a caller passes them, and one-line raw Invoke calls.
#ifndef TORVANE_TESTS_FAKE_CONTROL_INVOKE_HELPERS_H_
#define TORVANE_TESTS_FAKE_CONTROL_INVOKE_HELPERS_H_

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace fake {

// An owned VARIANT, VT_EMPTY until written; VariantClear on destruction.
class Variant {
 public:
  Variant();
  ~Variant();
  Variant(Variant&& other) noexcept;
  Variant& operator=(Variant&& other) noexcept;
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  VARIANT* get() { return &value_; }
  const VARIANT& operator*() const { return value_; }
  VARTYPE vt() const { return V_VT(&value_); }

 private:
  VARIANT value_;
};

// An owned EXCEPINFO, zeroed until written; its BSTRs are freed on destruction.
class ExcepInfo {
 public:
  ExcepInfo();
  ~ExcepInfo();
  ExcepInfo(ExcepInfo&& other) noexcept;
  ExcepInfo& operator=(ExcepInfo&& other) noexcept;
  ExcepInfo(const ExcepInfo&) = delete;
  ExcepInfo& operator=(const ExcepInfo&) = delete;

  EXCEPINFO* get() { return &info_; }
  const EXCEPINFO* operator->() const { return &info_; }
  // Calls pfnDeferredFillIn when there is one; S_FALSE when there is none.
  HRESULT FillIn();
  // The texts, "" for a null BSTR.
  std::wstring source() const;
  std::wstring description() const;

 private:
  void Free();
  EXCEPINFO info_;
};

// A raw Invoke's arguments, appended in parameter order (the first parameter first) and laid out
// reversed in rgvarg, as a caller passes them. By-value BSTRs are owned; by-reference arguments
// point at the caller's variables.
class DispArgs {
 public:
  DispArgs() = default;
  ~DispArgs();
  DispArgs(const DispArgs&) = delete;
  DispArgs& operator=(const DispArgs&) = delete;

  DispArgs& Long(long value);
  DispArgs& Short(short value);  // VT_I2, a wrong type for every member
  DispArgs& Bool(VARIANT_BOOL value);
  DispArgs& Bstr(const std::wstring& text);  // embedded NULs kept
  DispArgs& NullBstr();
  DispArgs& LongRef(long* value);
  DispArgs& BstrRef(BSTR* value);
  DispArgs& BoolRef(VARIANT_BOOL* value);
  // A shallow copy of `value`, which stays the caller's.
  DispArgs& Raw(const VARIANT& value);
  // Adds a DISPID to rgdispidNamedArgs. As a caller lays them out, the n named arguments are
  // rgvarg[0..n), i.e. the last n arguments appended.
  DispArgs& Named(DISPID id);
  // The DISPID_PROPERTYPUT named argument of a put.
  DispArgs& PropertyPut() { return Named(DISPID_PROPERTYPUT); }

  // Valid until the next change.
  DISPPARAMS* Params();

 private:
  DispArgs& Append(const VARIANT& value, bool owned);

  std::vector<VARIANT> in_order_;
  std::vector<bool> owned_;
  std::vector<VARIANT> rgvarg_;
  std::vector<DISPID> named_;
  DISPPARAMS params_ = {};
};

// What a raw Invoke gave back. arg_error starts as kUntouched, to show whether Invoke wrote it.
struct Outcome {
  static constexpr UINT kUntouched = 0xDEADBEEF;
  HRESULT hr = E_UNEXPECTED;
  Variant result;
  ExcepInfo exception;
  UINT arg_error = kUntouched;
};

// Invoke(id, riid, LOCALE_USER_DEFAULT, flags, args, &result, &exception, &arg_error).
Outcome InvokeRaw(IDispatch* dispatch, DISPID id, WORD flags, DispArgs& args,
                  REFIID riid = IID_NULL);
inline Outcome InvokeRaw(IDispatch* dispatch, DISPID id, WORD flags, DispArgs&& args,
                         REFIID riid = IID_NULL) {
  return InvokeRaw(dispatch, id, flags, args, riid);
}
// GetIDsOfNames for one name; DISPID_UNKNOWN when it fails.
DISPID IdOfName(IDispatch* dispatch, const wchar_t* name);
// By name, in the forms the plugin uses.
Outcome CallMethod(IDispatch* dispatch, const wchar_t* name, DispArgs& args);
inline Outcome CallMethod(IDispatch* dispatch, const wchar_t* name, DispArgs&& args) {
  return CallMethod(dispatch, name, args);
}
Outcome GetProperty(IDispatch* dispatch, const wchar_t* name);
Outcome PutLong(IDispatch* dispatch, const wchar_t* name, long value);
Outcome PutBool(IDispatch* dispatch, const wchar_t* name, VARIANT_BOOL value);

}  // namespace fake

#endif  // TORVANE_TESTS_FAKE_CONTROL_INVOKE_HELPERS_H_
