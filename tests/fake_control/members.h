// The fake control's member table and the checks a type library's Invoke makes before a member
// runs. Internal to the fake control.
#ifndef TORVANE_TESTS_FAKE_CONTROL_MEMBERS_H_
#define TORVANE_TESTS_FAKE_CONTROL_MEMBERS_H_

#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

namespace fake {

enum class MemberKind {
  kMethod,             // returns a long
  kProperty,           // get only
  kReadWriteProperty,  // get and put
};

enum class ArgType { kLong, kBool, kBstr, kLongRef, kBstrRef, kBoolRef };

struct Member {
  const char* name;
  DISPID id;
  MemberKind kind;
  ArgType type;                 // a property's value; kLong for a method's result
  std::vector<ArgType> params;  // a method's parameters in declaration order
};

// The members, in the order of the control's member table.
const std::vector<Member>& Members();
// nullptr when there is no such member.
const Member* FindMember(DISPID id);
// Case-insensitive, as the standard dispatcher compares names.
const Member* FindMemberByName(const wchar_t* name);
// Exact, for the scripting calls.
const Member* FindMemberByScriptName(const std::string& name);

// The index in rgvarg of a member's `param`-th parameter (0 = the first).
inline UINT ArgIndex(const Member& member, size_t param) {
  return static_cast<UINT>(member.params.size() - 1 - param);
}

// What Invoke decides before a member runs.
struct InvokeCheck {
  HRESULT hr = S_OK;    // S_OK: the member runs
  bool is_put = false;  // the call writes the property
  bool has_arg_error = false;
  UINT arg_error = 0;  // the rgvarg index of the offending argument, with has_arg_error
  std::string why;     // for a refusal
};
InvokeCheck CheckInvoke(const Member& member, WORD flags, const DISPPARAMS* params);

// An argument as the call log shows it; `arg` has already passed CheckInvoke.
std::string ArgText(const VARIANT& arg);
// The whole text of a BSTR, embedded NULs kept; "" for a null BSTR.
std::wstring BstrText(BSTR text);
// "DISP_E_TYPEMISMATCH" and the like; 0x%08lX for other values.
std::string HresultName(HRESULT hr);

}  // namespace fake

#endif  // TORVANE_TESTS_FAKE_CONTROL_MEMBERS_H_
