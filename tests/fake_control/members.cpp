/*
 * Decides whether an IDispatch Invoke call fits a fixed table of members, and puts arguments and
 * HRESULTs into words. A lookup by DISPID or name yields the Member that CheckInvoke measures the
 * call against: first the flags, then the shape of the DISPPARAMS, the named arguments, the count,
 * and last the arguments themselves. The first mismatch ends the check with an HRESULT and a
 * reason. ArgText dereferences by-reference arguments without testing them, so it depends on that
 * check having passed. The table is the only state, and it does not change once built.
 */
#include "members.h"

#include <cstdio>

#include "devkit_support/hresult_text.h"
#include "devkit_support/utf8_text.h"

namespace fake {
namespace {

using K = MemberKind;
using T = ArgType;

// VARIANT_TRUE is -1, so a C++ true stored as 1 does not count as a valid value.
bool IsBoolValue(VARIANT_BOOL value) { return value == VARIANT_TRUE || value == VARIANT_FALSE; }

const char* TypeName(ArgType type) {
  switch (type) {
    case T::kLong:
      return "VT_I4";
    case T::kBool:
      return "VT_BOOL";
    case T::kBstr:
      return "VT_BSTR";
    case T::kLongRef:
      return "VT_BYREF|VT_I4";
    case T::kBstrRef:
      return "VT_BYREF|VT_BSTR";
    case T::kBoolRef:
      return "VT_BYREF|VT_BOOL";
  }
  return "?";
}

// The result is compared whole, VT_BYREF bit included, so a plain VT_I4 does not satisfy a
// kLongRef parameter, nor the reverse.
VARTYPE VarType(ArgType type) {
  switch (type) {
    case T::kLong:
      return VT_I4;
    case T::kBool:
      return VT_BOOL;
    case T::kBstr:
      return VT_BSTR;
    case T::kLongRef:
      return VT_BYREF | VT_I4;
    case T::kBstrRef:
      return VT_BYREF | VT_BSTR;
    case T::kBoolRef:
      return VT_BYREF | VT_BOOL;
  }
  return VT_EMPTY;
}

// No coercion: the VARTYPE must be exactly the parameter's, and a VARIANT_BOOL must be -1 or 0.
// A null by-reference pointer gives E_POINTER, as the member itself would answer.
HRESULT CheckArg(ArgType type, const VARIANT& arg, std::string* why) {
  char text[96];
  // Comes before the value is read, because the vt says which member of the VARIANT's union is
  // valid. A VT_I2 passed for a kLong gives "is vt 2, not VT_I4".
  if (V_VT(&arg) != VarType(type)) {
    std::snprintf(text, sizeof text, "is vt %u, not %s", static_cast<unsigned>(V_VT(&arg)),
                  TypeName(type));
    *why = text;
    return DISP_E_TYPEMISMATCH;
  }
  // Must precede the VARIANT_BOOL check, which reads through the kBoolRef pointer.
  bool null_ref = (type == T::kLongRef && V_I4REF(&arg) == nullptr) ||
                  (type == T::kBstrRef && V_BSTRREF(&arg) == nullptr) ||
                  (type == T::kBoolRef && V_BOOLREF(&arg) == nullptr);
  if (null_ref) {
    *why = "is a null reference";
    return E_POINTER;
  }
  // Starts as a valid value, so that types other than the two boolean ones pass the test below.
  VARIANT_BOOL bool_value = VARIANT_FALSE;
  if (type == T::kBool) bool_value = V_BOOL(&arg);
  if (type == T::kBoolRef) bool_value = *V_BOOLREF(&arg);
  if (!IsBoolValue(bool_value)) {
    std::snprintf(text, sizeof text, "holds VARIANT_BOOL %d, not -1 or 0", bool_value);
    *why = text;
    return DISP_E_TYPEMISMATCH;
  }
  return S_OK;
}

InvokeCheck Refuse(HRESULT hr, std::string why) {
  InvokeCheck check;
  check.hr = hr;
  check.why = std::move(why);
  return check;
}

// The index always appears in the text, but has_arg_error is set for a type mismatch alone: a null
// reference at index 1 yields "rgvarg[1] is a null reference" with has_arg_error false.
InvokeCheck RefuseArg(HRESULT hr, UINT index, const std::string& why) {
  InvokeCheck check = Refuse(hr, "rgvarg[" + std::to_string(index) + "] " + why);
  check.has_arg_error = hr == DISP_E_TYPEMISMATCH;
  check.arg_error = index;
  return check;
}

}  // namespace

const std::vector<Member>& Members() {
  // Built on the first call, so static initialisers in other source files can look members up
  // whatever the initialisation order. It lives on afterwards, which keeps the Member pointers
  // handed out by the lookups valid.
  static const std::vector<Member> members = {
      {"OpenResult", 49, K::kProperty, T::kLong, {}},
      {"Claimed", 14, K::kProperty, T::kBool, {}},
      {"DeviceEnabled", 17, K::kReadWriteProperty, T::kBool, {}},
      {"FreezeEvents", 18, K::kReadWriteProperty, T::kBool, {}},
      {"DataEventEnabled", 16, K::kReadWriteProperty, T::kBool, {}},
      {"ResultCode", 22, K::kProperty, T::kLong, {}},
      {"ResultCodeExtended", 23, K::kProperty, T::kLong, {}},
      {"CurrentExit", 61, K::kReadWriteProperty, T::kLong, {}},
      {"DepositAmount", 84, K::kProperty, T::kLong, {}},
      {"Open", 37, K::kMethod, T::kLong, {T::kBstr}},
      {"ClaimDevice", 32, K::kMethod, T::kLong, {T::kLong}},
      {"ReleaseDevice", 38, K::kMethod, T::kLong, {}},
      {"Close", 35, K::kMethod, T::kLong, {}},
      {"CheckHealth", 31, K::kMethod, T::kLong, {T::kLong}},
      {"DirectIO", 36, K::kMethod, T::kLong, {T::kLong, T::kLongRef, T::kBstrRef}},
      {"ReadCashCounts", 72, K::kMethod, T::kLong, {T::kBstrRef, T::kBoolRef}},
      {"DispenseCash", 70, K::kMethod, T::kLong, {T::kBstr}},
      {"DispenseChange", 71, K::kMethod, T::kLong, {T::kLong}},
      {"BeginDeposit", 73, K::kMethod, T::kLong, {}},
      {"FixDeposit", 75, K::kMethod, T::kLong, {}},
      {"ClearInput", 33, K::kMethod, T::kLong, {}},
      {"EndDeposit", 74, K::kMethod, T::kLong, {T::kLong}},
      {"State", 24, K::kProperty, T::kLong, {}},
  };
  return members;
}

const Member* FindMember(DISPID id) {
  for (const Member& member : Members()) {
    if (member.id == id) return &member;
  }
  return nullptr;
}

const Member* FindMemberByName(const wchar_t* name) {
  if (name == nullptr) return nullptr;
  for (const Member& member : Members()) {
    // Widens char by char, which is right for ASCII names such as those in the table.
    std::wstring wide(member.name, member.name + std::char_traits<char>::length(member.name));
    if (::CompareStringOrdinal(name, -1, wide.c_str(), -1, TRUE) == CSTR_EQUAL) return &member;
  }
  return nullptr;
}

const Member* FindMemberByScriptName(const std::string& name) {
  for (const Member& member : Members()) {
    if (name == member.name) return &member;
  }
  return nullptr;
}

InvokeCheck CheckInvoke(const Member& member, WORD flags, const DISPPARAMS* params) {
  // Flags are compared whole, not bit by bit. DISPATCH_METHOD | DISPATCH_PROPERTYGET suits both a
  // method and a property read, since some callers cannot tell the two apart;
  // DISPATCH_PROPERTYPUTREF suits neither, nor a put.
  const bool method_flags =
      flags == DISPATCH_METHOD || flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  const bool get_flags =
      flags == DISPATCH_PROPERTYGET || flags == (DISPATCH_METHOD | DISPATCH_PROPERTYGET);
  const bool put_flags = flags == DISPATCH_PROPERTYPUT;
  InvokeCheck check;
  switch (member.kind) {
    case K::kMethod:
      if (!method_flags) return Refuse(DISP_E_MEMBERNOTFOUND, "a method, called with other flags");
      break;
    case K::kProperty:
      if (!get_flags) return Refuse(DISP_E_MEMBERNOTFOUND, "a read-only property, not read");
      break;
    case K::kReadWriteProperty:
      // Lasts only if the call is accepted: Refuse builds a new InvokeCheck, in which is_put is
      // false.
      check.is_put = put_flags;
      if (!get_flags && !put_flags) {
        return Refuse(DISP_E_MEMBERNOTFOUND, "a property, neither read nor written");
      }
      break;
  }
  if (params == nullptr) return Refuse(E_INVALIDARG, "no DISPPARAMS");
  // Guards the array reads further down. Named arguments are part of cArgs, so there cannot be
  // more of them than arguments in total.
  if ((params->cArgs > 0 && params->rgvarg == nullptr) ||
      (params->cNamedArgs > 0 && params->rgdispidNamedArgs == nullptr) ||
      params->cNamedArgs > params->cArgs) {
    return Refuse(E_INVALIDARG, "inconsistent DISPPARAMS");
  }

  if (check.is_put) {
    // The count is tested first, so element 0 is read only when it exists.
    if (params->cNamedArgs != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
      return Refuse(DISP_E_PARAMNOTFOUND, "a put needs the one named argument DISPID_PROPERTYPUT");
    }
    // One named argument implies at least one argument, so only a surplus is refused here.
    if (params->cArgs != 1) return Refuse(DISP_E_BADPARAMCOUNT, "a put takes one argument");
    std::string why;
    HRESULT hr = CheckArg(member.type, params->rgvarg[0], &why);
    if (FAILED(hr)) return RefuseArg(hr, 0, why);
    return check;
  }

  if (params->cNamedArgs != 0) return Refuse(DISP_E_NONAMEDARGS, "named arguments");
  // A property read takes no arguments, so the loop below does not run for one.
  const size_t expected = member.kind == K::kMethod ? member.params.size() : 0;
  if (params->cArgs != expected) {
    return Refuse(DISP_E_BADPARAMCOUNT,
                  std::to_string(params->cArgs) + " arguments, not " + std::to_string(expected));
  }
  for (size_t param = 0; param < expected; ++param) {
    // Arguments arrive reversed: for DirectIO's three parameters, param 0 is rgvarg[2] and param 2
    // is rgvarg[0]. Checking goes in declaration order, so with several bad arguments the earliest
    // parameter is the one reported.
    UINT index = ArgIndex(member, param);
    std::string why;
    HRESULT hr = CheckArg(member.params[param], params->rgvarg[index], &why);
    if (FAILED(hr)) return RefuseArg(hr, index, why);
  }
  return check;
}

std::wstring BstrText(BSTR text) {
  if (text == nullptr) return std::wstring();
  return std::wstring(text, ::SysStringLen(text));
}

namespace {

// Null goes unquoted, which keeps it distinct from an empty string, shown as a pair of quotes.
std::string BstrArgText(BSTR text) {
  if (text == nullptr) return "null";
  return "\"" + devkit_support::Utf8FromWide(BstrText(text)) + "\"";
}

}  // namespace

// A by-reference argument shows the value it points at when this is called, so a reference to 5
// reads "5", just like a plain 5. VARIANT_TRUE reads "-1".
std::string ArgText(const VARIANT& arg) {
  switch (V_VT(&arg)) {
    case VT_I4:
      return std::to_string(V_I4(&arg));
    case VT_BOOL:
      return std::to_string(V_BOOL(&arg));
    case VT_BSTR:
      return BstrArgText(V_BSTR(&arg));
    case VT_BYREF | VT_I4:
      return std::to_string(*V_I4REF(&arg));
    case VT_BYREF | VT_BOOL:
      return std::to_string(*V_BOOLREF(&arg));
    case VT_BYREF | VT_BSTR:
      return BstrArgText(*V_BSTRREF(&arg));
    default:
      return "?";
  }
}

// Covers every code CheckInvoke can return, so its refusals appear by name.
std::string HresultName(HRESULT hr) {
  switch (hr) {
    case S_OK:
      return "S_OK";
    case E_INVALIDARG:
      return "E_INVALIDARG";
    case E_POINTER:
      return "E_POINTER";
    case DISP_E_UNKNOWNINTERFACE:
      return "DISP_E_UNKNOWNINTERFACE";
    case DISP_E_MEMBERNOTFOUND:
      return "DISP_E_MEMBERNOTFOUND";
    case DISP_E_PARAMNOTFOUND:
      return "DISP_E_PARAMNOTFOUND";
    case DISP_E_NONAMEDARGS:
      return "DISP_E_NONAMEDARGS";
    case DISP_E_BADPARAMCOUNT:
      return "DISP_E_BADPARAMCOUNT";
    case DISP_E_TYPEMISMATCH:
      return "DISP_E_TYPEMISMATCH";
    default:
      break;
  }
  return devkit_support::HresultText(hr);
}

}  // namespace fake
