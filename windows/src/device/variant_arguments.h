// The VARIANT arguments of a late-bound call, made in one place: a long as VT_I4, a VARIANT_BOOL as
// VT_BOOL (-1 or 0; any non-zero value is true), a BSTR as VT_BSTR, and the by-reference forms
// VT_BYREF|VT_I4, VT_BYREF|VT_BOOL and VT_BYREF|VT_BSTR pointing at the caller's own variable, so
// that what the callee writes there comes back to the caller. An argument owns nothing: the BSTR
// and the variables stay the caller's.
#ifndef TORVANE_WINDOWS_SRC_DEVICE_VARIANT_ARGUMENTS_H_
#define TORVANE_WINDOWS_SRC_DEVICE_VARIANT_ARGUMENTS_H_

#include <windows.h>
#include <oaidl.h>
#include <oleauto.h>

namespace torvane {

inline VARIANTARG Argument(long value) {
  VARIANTARG argument;
  ::VariantInit(&argument);
  V_VT(&argument) = VT_I4;
  V_I4(&argument) = value;
  return argument;
}

inline VARIANTARG Argument(VARIANT_BOOL value) {
  VARIANTARG argument;
  ::VariantInit(&argument);
  V_VT(&argument) = VT_BOOL;
  V_BOOL(&argument) = value ? VARIANT_TRUE : VARIANT_FALSE;
  return argument;
}

inline VARIANTARG Argument(BSTR value) {
  VARIANTARG argument;
  ::VariantInit(&argument);
  V_VT(&argument) = VT_BSTR;
  V_BSTR(&argument) = value;
  return argument;
}

inline VARIANTARG Argument(long* value) {
  VARIANTARG argument;
  ::VariantInit(&argument);
  V_VT(&argument) = VT_BYREF | VT_I4;
  V_I4REF(&argument) = value;
  return argument;
}

inline VARIANTARG Argument(VARIANT_BOOL* value) {
  VARIANTARG argument;
  ::VariantInit(&argument);
  V_VT(&argument) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&argument) = value;
  return argument;
}

inline VARIANTARG Argument(BSTR* value) {
  VARIANTARG argument;
  ::VariantInit(&argument);
  V_VT(&argument) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&argument) = value;
  return argument;
}

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_DEVICE_VARIANT_ARGUMENTS_H_
