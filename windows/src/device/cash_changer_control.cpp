// The control's creation and its typed members, each one late-bound call by name (see the header).
#include "device/cash_changer_control.h"

#include <oleauto.h>

#include <cwchar>
#include <utility>

#include "device/control_error.h"
#include "device/variant_arguments.h"
#include "text/bstr_text.h"
#include "trace/trace.h"

namespace torvane {
namespace {

// Raises the failure of a call of `member`.
[[noreturn]] void RaiseFor(ControlMember member, HRESULT hr, IErrorInfo* info = nullptr) {
  RaiseControlError(NameOf(member).narrow, hr, info);
}

// Frees the strings a control may have put into an EXCEPINFO.
void ClearExcepInfo(EXCEPINFO& info) {
  ::SysFreeString(info.bstrSource);
  ::SysFreeString(info.bstrDescription);
  ::SysFreeString(info.bstrHelpFile);
  // Nulled so that clearing the same structure again frees nothing; SysFreeString accepts null.
  info.bstrSource = nullptr;
  info.bstrDescription = nullptr;
  info.bstrHelpFile = nullptr;
}

// An error object that carries what the control reported in its EXCEPINFO, so that the raised
// error's Description() gives the control's own text.
// The error object's reference goes to the caller.
IErrorInfo* ErrorInfoFrom(const EXCEPINFO& info) {
  // With neither text there is nothing to carry, and the failure is raised without an error
  // object.
  if (info.bstrDescription == nullptr && info.bstrSource == nullptr) return nullptr;
  Microsoft::WRL::ComPtr<ICreateErrorInfo> create;
  if (FAILED(::CreateErrorInfo(create.GetAddressOf()))) return nullptr;
  create->SetGUID(__uuidof(IOPOSCashChanger_1_5));
  if (info.bstrDescription != nullptr) create->SetDescription(info.bstrDescription);
  if (info.bstrSource != nullptr) create->SetSource(info.bstrSource);
  Microsoft::WRL::ComPtr<IErrorInfo> error_info;
  if (FAILED(create.As(&error_info))) return nullptr;
  // Detach hands the reference over; otherwise the ComPtr would release it on return.
  return error_info.Detach();
}

// The rich error information the control offers for its members' interface, if any; its
// reference goes to the caller.
IErrorInfo* ControlErrorInfo(IUnknown* control) {
  // The thread's error object may stem from an unrelated call. It counts only if the control
  // confirms, through ISupportErrorInfo, that this interface reports errors that way.
  Microsoft::WRL::ComPtr<ISupportErrorInfo> support;
  if (FAILED(control->QueryInterface(IID_ISupportErrorInfo,
                                     reinterpret_cast<void**>(support.GetAddressOf())))) {
    return nullptr;
  }
  if (support->InterfaceSupportsErrorInfo(__uuidof(IOPOSCashChanger_1_5)) != S_OK) return nullptr;
  Microsoft::WRL::ComPtr<IErrorInfo> info;
  // GetErrorInfo returns S_FALSE, a success code, when there is no object, so the test is against
  // S_OK and not FAILED.
  if (::GetErrorInfo(0, info.GetAddressOf()) != S_OK) return nullptr;
  return info.Detach();
}

// Clears a result VARIANT however the call ends.
class ScopedVariant {
 public:
  // Starts as VT_EMPTY, so the clearing in the destructor is valid even when the call never wrote
  // a result.
  ScopedVariant() { ::VariantInit(&value_); }
  ~ScopedVariant() { ::VariantClear(&value_); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;
  VARIANT* get() { return &value_; }

 private:
  VARIANT value_;
};

}  // namespace

CashChangerControl CashChangerControl::Create(CreationFailure* failure) {
  CreationFailure ignored;
  // Binding to a local when the caller passes null lets the steps below record their failure
  // without checking the pointer each time.
  CreationFailure& why = failure != nullptr ? *failure : ignored;
  Microsoft::WRL::ComPtr<IUnknown> unknown;
  HRESULT hr = ::CoCreateInstance(kCashChangerClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(unknown.GetAddressOf()));
  if (FAILED(hr)) {
    why = {"CoCreateInstance", hr};
    return CashChangerControl();
  }
  // OleRun puts the object into its running state before the dual interface is asked for.
  hr = ::OleRun(unknown.Get());
  if (FAILED(hr)) {
    why = {"OleRun", hr};
    return CashChangerControl();
  }
  Microsoft::WRL::ComPtr<IOPOSCashChanger> control;
  hr = unknown->QueryInterface(__uuidof(IOPOSCashChanger),
                               reinterpret_cast<void**>(control.GetAddressOf()));
  // A success code without a pointer also counts as a failure; E_NOINTERFACE then stands in, so
  // the recorded result never reads as success.
  if (FAILED(hr) || !control) {
    why = {"QueryInterface", FAILED(hr) ? hr : E_NOINTERFACE};
    return CashChangerControl();
  }
  return CashChangerControl(std::move(control));
}

void CashChangerControl::Reset() {
  control_.Reset();
  // The DISPIDs came from the control just released. Clearing the flags is enough, since dispids_
  // is read only behind them.
  looked_up_ = {};
}

HRESULT CashChangerControl::QueryInterface(REFIID iid, void** object) const {
  // Checked first because the next step writes through the pointer. That write comes before the
  // check for an empty control, so the caller finds null there and not an old value.
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (control_ == nullptr) return E_POINTER;
  return control_->QueryInterface(iid, object);
}

void CashChangerControl::RequireControl(ControlMember member) const {
  if (control_ == nullptr) {
    RaiseFor(member, E_POINTER);
  }
}

DISPID CashChangerControl::Lookup(ControlMember member) {
  // The member's enum value is the index into both arrays. control_ must not be null here; Invoke
  // sees to that by calling RequireControl first.
  const size_t index = static_cast<size_t>(member);
  if (!looked_up_[index]) {
    // GetIDsOfNames takes a non-const string but only reads it, hence the cast.
    LPOLESTR name = const_cast<LPOLESTR>(NameOf(member).wide);
    DISPID dispid = DISPID_UNKNOWN;
    const HRESULT hr = control_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &dispid);
    // RaiseFor does not return, so a failed lookup leaves the cache untouched and the next call
    // asks the control again.
    if (FAILED(hr)) RaiseFor(member, hr);
    dispids_[index] = dispid;
    looked_up_[index] = true;
  }
  return dispids_[index];
}

void CashChangerControl::Invoke(ControlMember member, WORD flags, VARIANTARG* arguments,
                                UINT count, VARIANT* result) {
  // The shared path of all typed members: it returns only when the control reported success and
  // raises in every other case, so callers may read the result without a check.
  RequireControl(member);
  const DISPID dispid = Lookup(member);
  DISPID put_name = DISPID_PROPERTYPUT;
  DISPPARAMS params = {arguments, nullptr, count, 0};
  // IDispatch requires the new value of a property put to be a named argument with
  // DISPID_PROPERTYPUT. Gets and methods pass no named arguments.
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put_name;
    params.cNamedArgs = 1;
  }
  EXCEPINFO exception = {};
  UINT argument_error = 0;
  HRESULT hr = control_->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result,
                                &exception, &argument_error);
  if (SUCCEEDED(hr)) {
    ClearExcepInfo(exception);
    return;
  }
  // VariantClear leaves VT_EMPTY behind, so the second clearing by the caller's ScopedVariant does
  // nothing.
  if (result != nullptr) ::VariantClear(result);
  // Only DISP_E_EXCEPTION means that the EXCEPINFO describes the error. Another failure, such as
  // DISP_E_BADPARAMCOUNT, is raised as it is, with the thread's error object if the control
  // vouches for it.
  if (hr != DISP_E_EXCEPTION) {
    ClearExcepInfo(exception);
    RaiseFor(member, hr, ControlErrorInfo(control_.Get()));
  }
  // A control may put off filling in the structure; this callback has to run before the codes and
  // strings are read.
  if (exception.pfnDeferredFillIn != nullptr) exception.pfnDeferredFillIn(&exception);
  // A control reports through either scode or wCode. With scode 0 and wCode 5 the result is
  // 0x80040205; with both 0 it is DISP_E_EXCEPTION.
  hr = exception.scode;
  if (SUCCEEDED(hr)) {
    // An exception must never read as success: take the 16-bit code, or the exception itself.
    hr = exception.wCode != 0 ? _com_error::WCodeToHRESULT(exception.wCode) : DISP_E_EXCEPTION;
  }
  // The texts are copied into the error object before the structure is cleared; the other way
  // round they would be null and the control's description lost. Both steps precede RaiseFor,
  // which does not return.
  IErrorInfo* info = ErrorInfoFrom(exception);
  ClearExcepInfo(exception);
  RaiseFor(member, hr, info);
}

long CashChangerControl::CallLong(ControlMember member, WORD flags, VARIANTARG* arguments, UINT count) {
  ScopedVariant result;
  Invoke(member, flags, arguments, count, result.get());
  // A late-bound control may answer in another type, and V_I4 reads a union, so the value is
  // converted in place first: a VT_I2 of 7 becomes a VT_I4 of 7. What cannot be converted raises
  // under the member's name.
  if (V_VT(result.get()) != VT_I4) {
    const HRESULT hr = ::VariantChangeType(result.get(), result.get(), 0, VT_I4);
    if (FAILED(hr)) RaiseFor(member, hr);
  }
  return V_I4(result.get());
}

void CashChangerControl::Put(ControlMember member, VARIANTARG value) {
  // value is this method's own copy, so its address holds for the whole call. A put has no result,
  // hence the null.
  Invoke(member, DISPATCH_PROPERTYPUT, &value, 1, nullptr);
}

long CashChangerControl::GetOpenResult() {
  return CallLong(ControlMember::kOpenResult, DISPATCH_PROPERTYGET, nullptr, 0);
}

VARIANT_BOOL CashChangerControl::GetClaimed() {
  ScopedVariant result;
  Invoke(ControlMember::kClaimed, DISPATCH_PROPERTYGET, nullptr, 0, result.get());
  // Conversion gives the two VARIANT_BOOL values: a VT_I4 of 1 becomes VARIANT_TRUE, which is -1,
  // so compare with VARIANT_FALSE and not with 1.
  if (V_VT(result.get()) != VT_BOOL) {
    const HRESULT hr = ::VariantChangeType(result.get(), result.get(), 0, VT_BOOL);
    if (FAILED(hr)) RaiseFor(ControlMember::kClaimed, hr);
  }
  return V_BOOL(result.get());
}

void CashChangerControl::PutDeviceEnabled(VARIANT_BOOL enabled) {
  Put(ControlMember::kDeviceEnabled, Argument(enabled));
}

void CashChangerControl::PutFreezeEvents(VARIANT_BOOL frozen) {
  Put(ControlMember::kFreezeEvents, Argument(frozen));
}

void CashChangerControl::PutDataEventEnabled(VARIANT_BOOL enabled) {
  Put(ControlMember::kDataEventEnabled, Argument(enabled));
}

long CashChangerControl::GetResultCode() {
  return CallLong(ControlMember::kResultCode, DISPATCH_PROPERTYGET, nullptr, 0);
}

long CashChangerControl::GetResultCodeExtended() {
  return CallLong(ControlMember::kResultCodeExtended, DISPATCH_PROPERTYGET, nullptr, 0);
}

void CashChangerControl::PutCurrentExit(long exit) {
  Put(ControlMember::kCurrentExit, Argument(exit));
}

long CashChangerControl::GetDepositAmount() {
  return CallLong(ControlMember::kDepositAmount, DISPATCH_PROPERTYGET, nullptr, 0);
}

long CashChangerControl::GetState() {
  return CallLong(ControlMember::kState, DISPATCH_PROPERTYGET, nullptr, 0);
}

// Failure has two routes here, as in the other methods: a call that fails raises, while a call
// that went through returns the control's own code, which the caller must check. The BSTR is only
// lent; the argument array is never cleared here.
long CashChangerControl::Open(BSTR device_name) {
  VARIANTARG arguments[] = {Argument(device_name)};
  return CallLong(ControlMember::kOpen, DISPATCH_METHOD, arguments, 1);
}

long CashChangerControl::ClaimDevice(long timeout) {
  VARIANTARG arguments[] = {Argument(timeout)};
  return CallLong(ControlMember::kClaimDevice, DISPATCH_METHOD, arguments, 1);
}

long CashChangerControl::ReleaseDevice() {
  return CallLong(ControlMember::kReleaseDevice, DISPATCH_METHOD, nullptr, 0);
}

// Calls the control's Close but keeps the reference and the cached DISPIDs; Reset is what lets the
// object go.
long CashChangerControl::Close() { return CallLong(ControlMember::kClose, DISPATCH_METHOD, nullptr, 0); }

long CashChangerControl::CheckHealth(long level) {
  VARIANTARG arguments[] = {Argument(level)};
  return CallLong(ControlMember::kCheckHealth, DISPATCH_METHOD, arguments, 1);
}

long CashChangerControl::DirectIO(long command, long* data, BSTR* string) {
  // Invoke makes the same check, but only after the trace lines; made here, it keeps an empty
  // control from tracing a call that never happens.
  RequireControl(ControlMember::kDirectIO);
  // Both pointers are dereferenced for the trace below, so null must raise first. The BSTR that
  // string points at may itself be null.
  if (data == nullptr || string == nullptr) RaiseFor(ControlMember::kDirectIO, E_POINTER);
  TraceOut("IOPOSCashChanger_1_5 DirectIO");
  TraceOut("Command: ", command);
  TraceOut("pData: ", *data);
  // The text up to its first NUL, in UTF-8 like every trace text (a null BSTR prints empty).
  const wchar_t* text = *string;
  TraceOut("pString: ", WideToUtf8(text, text != nullptr ? std::wcslen(text) : 0));
  // Reverse order: the last parameter first.
  VARIANTARG arguments[] = {Argument(string), Argument(data), Argument(command)};
  return CallLong(ControlMember::kDirectIO, DISPATCH_METHOD, arguments, 3);
}

long CashChangerControl::ReadCashCounts(BSTR* cash_counts, VARIANT_BOOL* discrepancy) {
  RequireControl(ControlMember::kReadCashCounts);
  // Both are passed by reference for the control to fill, so neither may be null.
  if (cash_counts == nullptr || discrepancy == nullptr) {
    RaiseFor(ControlMember::kReadCashCounts, E_POINTER);
  }
  // Reversed as in DirectIO: cash_counts, the first parameter, stands last in the array.
  VARIANTARG arguments[] = {Argument(discrepancy), Argument(cash_counts)};
  return CallLong(ControlMember::kReadCashCounts, DISPATCH_METHOD, arguments, 2);
}

long CashChangerControl::DispenseCash(BSTR cash_counts) {
  VARIANTARG arguments[] = {Argument(cash_counts)};
  return CallLong(ControlMember::kDispenseCash, DISPATCH_METHOD, arguments, 1);
}

long CashChangerControl::DispenseChange(long amount) {
  VARIANTARG arguments[] = {Argument(amount)};
  return CallLong(ControlMember::kDispenseChange, DISPATCH_METHOD, arguments, 1);
}

// In the OPOS model a deposit runs through BeginDeposit, FixDeposit and EndDeposit. Nothing in
// this class tracks that order, so the caller has to keep it.
long CashChangerControl::BeginDeposit() {
  return CallLong(ControlMember::kBeginDeposit, DISPATCH_METHOD, nullptr, 0);
}

long CashChangerControl::FixDeposit() {
  return CallLong(ControlMember::kFixDeposit, DISPATCH_METHOD, nullptr, 0);
}

long CashChangerControl::ClearInput() {
  return CallLong(ControlMember::kClearInput, DISPATCH_METHOD, nullptr, 0);
}

long CashChangerControl::EndDeposit(long success) {
  // Despite its name, success is a number handed on unchanged, not a VARIANT_BOOL like the values
  // of the puts above.
  VARIANTARG arguments[] = {Argument(success)};
  return CallLong(ControlMember::kEndDeposit, DISPATCH_METHOD, arguments, 1);
}

}  // namespace torvane
