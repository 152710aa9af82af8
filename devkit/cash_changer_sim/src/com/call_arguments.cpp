// Checking and coercing an Invoke's arguments.
#include "com/call_arguments.h"

#include <oleauto.h>

namespace cash_changer_sim {
namespace {

// Checks an Invoke's flags and argument counts against the member's description, then takes the
// arguments one by one into slots numbered in declaration order. Check does the first part and
// calls Take for each argument. Take coerces a value into a VARIANT owned by this object, but for
// a reference keeps only a pointer to the caller's argument, which therefore must outlive its use
// here.
VARTYPE ValueVarType(ValueType type) {
  switch (type) {
    case ValueType::kBool:
    case ValueType::kBoolRef:
      return VT_BOOL;
    case ValueType::kString:
    case ValueType::kStringRef:
      return VT_BSTR;
    default:
      return VT_I4;
  }
}

bool IsReference(ValueType type) {
  return type == ValueType::kLongRef || type == ValueType::kStringRef ||
         type == ValueType::kBoolRef;
}

}  // namespace

CallArguments::CallArguments() {
  // VariantChangeType and VariantClear release what a VARIANT holds, so each must start as
  // VT_EMPTY.
  for (VARIANT& value : values_) ::VariantInit(&value);
}

CallArguments::~CallArguments() {
  for (VARIANT& value : values_) ::VariantClear(&value);
}

HRESULT CallArguments::Take(ValueType type, size_t param, VARIANTARG* arg, UINT index,
                            UINT* arg_error) {
  const VARTYPE vt = ValueVarType(type);
  const auto mismatch = [&](HRESULT hr) {
    if (arg_error != nullptr) *arg_error = index;
    return hr;
  };
  if (IsReference(type)) {
    // References must match exactly: a coerced copy would leave the caller's variable unwritten.
    if (V_VT(arg) != (VT_BYREF | vt)) return mismatch(DISP_E_TYPEMISMATCH);
    if (V_BYREF(arg) == nullptr) return E_POINTER;
    references_[param] = arg;
    return S_OK;
  }
  // Automation callers pass VT_ERROR for an argument left out, and no parameter is optional here.
  if (V_VT(arg) == VT_ERROR) return mismatch(DISP_E_PARAMNOTOPTIONAL);
  if (FAILED(::VariantChangeType(&values_[param], arg, 0, vt))) {
    return mismatch(DISP_E_TYPEMISMATCH);
  }
  return S_OK;
}

HRESULT CallArguments::Check(const MemberInfo& member, WORD flags, const DISPPARAMS* params,
                             UINT* arg_error) {
  // A caller may set the method and get flags together, as some script hosts do, and either kind
  // of member accepts that. A put must be DISPATCH_PROPERTYPUT alone.
  const bool method_flags = (flags & DISPATCH_METHOD) != 0 &&
                            (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) == 0;
  const bool get_flags = (flags & DISPATCH_PROPERTYGET) != 0 &&
                         (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) == 0;
  const bool put_flags = flags == DISPATCH_PROPERTYPUT;
  switch (member.kind) {
    case MemberKind::kMethod:
      if (!method_flags) return DISP_E_MEMBERNOTFOUND;
      break;
    case MemberKind::kProperty:
      if (!get_flags) return DISP_E_MEMBERNOTFOUND;
      break;
    case MemberKind::kReadWrite:
      if (!get_flags && !put_flags) return DISP_E_MEMBERNOTFOUND;
      is_put_ = put_flags;
      break;
  }
  if (params == nullptr) return E_INVALIDARG;
  if ((params->cArgs > 0 && params->rgvarg == nullptr) ||
      (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr) ||
      params->cNamedArgs > params->cArgs) {
    return E_INVALIDARG;
  }
  if (is_put_) {
    // Automation passes the new value of a property as a single argument named DISPID_PROPERTYPUT.
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      return DISP_E_PARAMNOTFOUND;
    }
    if (params->cArgs != 1) return DISP_E_BADPARAMCOUNT;
    return Take(member.type, 0, &params->rgvarg[0], 0, arg_error);
  }
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  const size_t expected = member.kind == MemberKind::kMethod ? member.params.size() : 0;
  if (params->cArgs != expected) return DISP_E_BADPARAMCOUNT;
  // With three parameters, parameter 0 is read from rgvarg[2] and parameter 2 from rgvarg[0]. The
  // first failure ends the loop, and values already coerced are freed by the destructor.
  for (size_t param = 0; param < expected; ++param) {
    // The last parameter comes first in rgvarg.
    const UINT index = static_cast<UINT>(expected - 1 - param);
    const HRESULT hr = Take(member.params[param], param, &params->rgvarg[index], index, arg_error);
    if (FAILED(hr)) return hr;
  }
  return S_OK;
}

}  // namespace cash_changer_sim
