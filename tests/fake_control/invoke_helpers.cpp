/*
 * Builds the arguments for a raw IDispatch::Invoke, makes the call and returns everything it wrote
 * in one movable Outcome. Arguments gather in a DispArgs, which becomes DISPPARAMS only when
 * InvokeRaw asks for it. The calls by name look the DISPID up on the same object first and then go
 * through InvokeRaw too. A failed Invoke gets no special handling: its HRESULT comes back in the
 * Outcome beside the result and exception, which the Outcome frees.
 */
#include "invoke_helpers.h"

#include <utility>

#include "members.h"

namespace fake {

// Variant

Variant::Variant() { ::VariantInit(&value_); }

Variant::~Variant() { ::VariantClear(&value_); }

// The struct copy leaves both objects naming the same BSTR or interface, so the source is reset
// with VariantInit, which releases nothing. VariantClear there would free what this object has
// just taken over.
Variant::Variant(Variant&& other) noexcept : value_(other.value_) { ::VariantInit(&other.value_); }

Variant& Variant::operator=(Variant&& other) noexcept {
  if (this != &other) {
    ::VariantClear(&value_);
    value_ = other.value_;
    ::VariantInit(&other.value_);
  }
  return *this;
}

// ExcepInfo

ExcepInfo::ExcepInfo() : info_{} {}

ExcepInfo::~ExcepInfo() { Free(); }

ExcepInfo::ExcepInfo(ExcepInfo&& other) noexcept : info_(other.info_) { other.info_ = {}; }

ExcepInfo& ExcepInfo::operator=(ExcepInfo&& other) noexcept {
  if (this != &other) {
    Free();
    info_ = other.info_;
    other.info_ = {};
  }
  return *this;
}

// SysFreeString accepts null, so a partly filled EXCEPINFO needs no checks. Zeroing afterwards
// keeps a later Free, such as the destructor's, from freeing the same strings twice.
void ExcepInfo::Free() {
  ::SysFreeString(info_.bstrSource);
  ::SysFreeString(info_.bstrDescription);
  ::SysFreeString(info_.bstrHelpFile);
  info_ = {};
}

HRESULT ExcepInfo::FillIn() {
  if (info_.pfnDeferredFillIn == nullptr) return S_FALSE;
  // The callback writes into info_ itself, so any strings it supplies are freed by Free like those
  // Invoke wrote.
  return info_.pfnDeferredFillIn(&info_);
}

std::wstring ExcepInfo::source() const { return BstrText(info_.bstrSource); }

std::wstring ExcepInfo::description() const { return BstrText(info_.bstrDescription); }

// DispArgs

DispArgs::~DispArgs() {
  // Only in_order_ is cleared. rgvarg_ holds shallow copies of the same VARIANTs, and clearing
  // those as well would free each owned BSTR twice.
  for (size_t i = 0; i < in_order_.size(); ++i) {
    if (owned_[i]) ::VariantClear(&in_order_[i]);
  }
}

DispArgs& DispArgs::Append(const VARIANT& value, bool owned) {
  in_order_.push_back(value);
  owned_.push_back(owned);
  return *this;
}

DispArgs& DispArgs::Long(long value) {
  VARIANT arg;
  ::VariantInit(&arg);
  V_VT(&arg) = VT_I4;
  V_I4(&arg) = value;
  return Append(arg, false);
}

DispArgs& DispArgs::Short(short value) {
  VARIANT arg;
  ::VariantInit(&arg);
  V_VT(&arg) = VT_I2;
  V_I2(&arg) = value;
  return Append(arg, false);
}

DispArgs& DispArgs::Bool(VARIANT_BOOL value) {
  VARIANT arg;
  ::VariantInit(&arg);
  V_VT(&arg) = VT_BOOL;
  V_BOOL(&arg) = value;
  return Append(arg, false);
}

DispArgs& DispArgs::Bstr(const std::wstring& text) {
  VARIANT arg;
  ::VariantInit(&arg);
  V_VT(&arg) = VT_BSTR;
  // The explicit length carries embedded NULs through. An empty text still gives a non-null BSTR
  // of length 0, which a callee can tell from the one NullBstr passes.
  V_BSTR(&arg) = ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return Append(arg, true);
}

DispArgs& DispArgs::NullBstr() {
  VARIANT arg;
  ::VariantInit(&arg);
  V_VT(&arg) = VT_BSTR;
  V_BSTR(&arg) = nullptr;
  return Append(arg, false);
}

DispArgs& DispArgs::LongRef(long* value) {
  VARIANT arg;
  ::VariantInit(&arg);
  V_VT(&arg) = VT_BYREF | VT_I4;
  V_I4REF(&arg) = value;
  return Append(arg, false);
}

DispArgs& DispArgs::BstrRef(BSTR* value) {
  VARIANT arg;
  ::VariantInit(&arg);
  V_VT(&arg) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&arg) = value;
  return Append(arg, false);
}

DispArgs& DispArgs::BoolRef(VARIANT_BOOL* value) {
  VARIANT arg;
  ::VariantInit(&arg);
  V_VT(&arg) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&arg) = value;
  return Append(arg, false);
}

DispArgs& DispArgs::Raw(const VARIANT& value) { return Append(value, false); }

DispArgs& DispArgs::Named(DISPID id) {
  named_.push_back(id);
  return *this;
}

DISPPARAMS* DispArgs::Params() {
  // Rebuilt on each call, so arguments can be added between calls.
  // Long(1).LongRef(&data).BstrRef(&text) puts the BstrRef in rgvarg[0] and the 1 in rgvarg[2].
  // The named DISPIDs are not reversed.
  rgvarg_.assign(in_order_.rbegin(), in_order_.rend());
  params_.rgvarg = rgvarg_.empty() ? nullptr : rgvarg_.data();
  params_.rgdispidNamedArgs = named_.empty() ? nullptr : named_.data();
  params_.cArgs = static_cast<UINT>(rgvarg_.size());
  params_.cNamedArgs = static_cast<UINT>(named_.size());
  return &params_;
}

// Calls

Outcome InvokeRaw(IDispatch* dispatch, DISPID id, WORD flags, DispArgs& args, REFIID riid) {
  Outcome outcome;
  outcome.hr = dispatch->Invoke(id, riid, LOCALE_USER_DEFAULT, flags, args.Params(),
                                outcome.result.get(), outcome.exception.get(), &outcome.arg_error);
  return outcome;
}

DISPID IdOfName(IDispatch* dispatch, const wchar_t* name) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  // The failure is folded into an id that the calls by name still pass to Invoke, so an unknown
  // name shows up as Invoke's own answer in Outcome::hr.
  if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id))) {
    return DISPID_UNKNOWN;
  }
  return id;
}

Outcome CallMethod(IDispatch* dispatch, const wchar_t* name, DispArgs& args) {
  return InvokeRaw(dispatch, IdOfName(dispatch, name), DISPATCH_METHOD, args);
}

Outcome GetProperty(IDispatch* dispatch, const wchar_t* name) {
  DispArgs none;
  return InvokeRaw(dispatch, IdOfName(dispatch, name), DISPATCH_PROPERTYGET, none);
}

Outcome PutLong(IDispatch* dispatch, const wchar_t* name, long value) {
  DispArgs args;
  // The value is the sole argument and also the named one, which is the form CheckInvoke demands
  // of a put.
  args.Long(value).PropertyPut();
  return InvokeRaw(dispatch, IdOfName(dispatch, name), DISPATCH_PROPERTYPUT, args);
}

Outcome PutBool(IDispatch* dispatch, const wchar_t* name, VARIANT_BOOL value) {
  DispArgs args;
  args.Bool(value).PropertyPut();
  return InvokeRaw(dispatch, IdOfName(dispatch, name), DISPATCH_PROPERTYPUT, args);
}

}  // namespace fake
