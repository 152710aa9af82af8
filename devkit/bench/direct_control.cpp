// Replaying member calls on a control instance of the benchmark's own.
#include "direct_control.h"

#include <oleauto.h>

#include <cstdio>
#include <sstream>

#include "devkit_support/control_identities.h"

namespace torvane_bench {
namespace {

// Maps each byte to one wide character of the same value and decodes no multi-byte text. The inner
// cast keeps bytes from 0x80 up from being sign-extended: 0xE9 becomes 0x00E9, not 0xFFE9.
std::wstring Widen(const std::string& text) {
  std::wstring wide;
  for (char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

// Strips an optional "&", then needs a type letter, "=" and the value: "&l=28" gives by_reference,
// VT_I4 and 28. "s=" passes the length check with empty text, while "l" alone fails it. On false,
// *argument may already be partly filled.
bool ParseArgument(const std::string& token, ControlArgument* argument) {
  std::string rest = token;
  if (!rest.empty() && rest[0] == '&') {
    argument->by_reference = true;
    rest.erase(0, 1);
  }
  if (rest.size() < 2 || rest[1] != '=') return false;
  const std::string value = rest.substr(2);
  switch (rest[0]) {
    case 'l':
      argument->type = VT_I4;
      // Base 0 lets a script write hexadecimal with 0x; a leading 0 means octal, so "010" is 8.
      argument->number = std::strtol(value.c_str(), nullptr, 0);
      return true;
    case 'b':
      argument->type = VT_BOOL;
      argument->number = value == "1" ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case 's':
      argument->type = VT_BSTR;
      argument->text = Widen(value);
      return true;
    default:
      return false;
  }
}

}  // namespace

// The script is cleared first, so after a failure it holds just the steps read before the bad one.
bool ParseControlScript(const std::string& text, ControlScript* script, std::string* error) {
  script->clear();
  std::stringstream steps(text);
  std::string step_text;
  while (std::getline(steps, step_text, '|')) {
    std::stringstream words(step_text);
    std::string kind, member, token;
    // A blank step, as between two adjacent bars, is skipped. Empty text therefore gives an empty
    // script, which Run completes without a call.
    if (!(words >> kind)) continue;
    if (!(words >> member)) {
      *error = "no member in '" + step_text + "'";
      return false;
    }
    ControlStep step;
    step.member = Widen(member);
    if (kind == "call") {
      step.flags = DISPATCH_METHOD;
    } else if (kind == "get") {
      step.flags = DISPATCH_PROPERTYGET;
    } else if (kind == "put") {
      step.flags = DISPATCH_PROPERTYPUT;
    } else {
      *error = "unknown step '" + kind + "'";
      return false;
    }
    while (words >> token) {
      ControlArgument argument;
      if (!ParseArgument(token, &argument)) {
        *error = "bad argument '" + token + "'";
        return false;
      }
      step.arguments.push_back(argument);
    }
    script->push_back(step);
  }
  return true;
}

DirectControl::~DirectControl() { Release(); }

bool DirectControl::Create(std::string* error) {
  // Drops an instance from an earlier Create, whose reference would otherwise leak when control_
  // is overwritten.
  Release();
  const HRESULT hr = ::CoCreateInstance(devkit_support::kControlClsid, nullptr, CLSCTX_ALL,
                                        IID_IDispatch, reinterpret_cast<void**>(&control_));
  if (FAILED(hr)) {
    char text[64];
    std::snprintf(text, sizeof(text), "creating the control failed: 0x%08lX",
                  static_cast<unsigned long>(hr));
    *error = text;
    control_ = nullptr;
    return false;
  }
  return true;
}

void DirectControl::Release() {
  if (control_ != nullptr) control_->Release();
  control_ = nullptr;
}

// Needs a successful Create first, since control_ is used unchecked. The script is not const
// because looked-up DISPIDs are stored in its steps, so a replay of the same script skips the
// lookup. Steps that ran before a failing one keep their effect on the device.
bool DirectControl::Run(ControlScript& script, std::string* error) {
  for (ControlStep& step : script) {
    if (step.id == DISPID_UNKNOWN) {
      LPOLESTR name = &step.member[0];
      const HRESULT found =
          control_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &step.id);
      if (FAILED(found)) {
        *error = "no member " + std::string(step.member.begin(), step.member.end());
        step.id = DISPID_UNKNOWN;
        return false;
      }
    }
    const size_t count = step.arguments.size();
    // All four vectors get their full size here and must not grow later: by-reference arguments
    // hold pointers to their elements.
    std::vector<VARIANT> values(count);
    std::vector<long> numbers(count);
    std::vector<VARIANT_BOOL> flags(count);
    std::vector<BSTR> strings(count, nullptr);
    for (size_t i = 0; i < count; ++i) {
      const ControlArgument& argument = step.arguments[i];
      // For "call DirectIO l=28 &l=1 &s=" count is 3, so 28 lands in values[2] and the string in
      // values[0].
      VARIANT& value = values[count - 1 - i];  // in reverse order
      ::VariantInit(&value);
      // Strings and numbers are copied anew on each run, so what the control writes to an in/out
      // argument never reaches the script, and every replay starts from the same inputs.
      if (argument.type == VT_BSTR) strings[i] = ::SysAllocString(argument.text.c_str());
      if (argument.type == VT_I4) numbers[i] = argument.number;
      if (argument.type == VT_BOOL) flags[i] = static_cast<VARIANT_BOOL>(argument.number);
      if (argument.by_reference) {
        value.vt = static_cast<VARTYPE>(VT_BYREF | argument.type);
        if (argument.type == VT_I4) value.plVal = &numbers[i];
        if (argument.type == VT_BOOL) value.pboolVal = &flags[i];
        if (argument.type == VT_BSTR) value.pbstrVal = &strings[i];
      } else {
        value.vt = argument.type;
        if (argument.type == VT_I4) value.lVal = numbers[i];
        if (argument.type == VT_BOOL) value.boolVal = flags[i];
        if (argument.type == VT_BSTR) value.bstrVal = strings[i];
      }
    }
    // IDispatch expects the new value of a property put as a named argument with this DISPID.
    DISPID put_id = DISPID_PROPERTYPUT;
    DISPPARAMS parameters = {values.data(), nullptr, static_cast<UINT>(count), 0};
    if (step.flags == DISPATCH_PROPERTYPUT) {
      parameters.rgdispidNamedArgs = &put_id;
      parameters.cNamedArgs = 1;
    }
    VARIANT result;
    ::VariantInit(&result);
    EXCEPINFO exception = {};
    UINT argument_error = 0;
    const HRESULT hr = control_->Invoke(step.id, IID_NULL, LOCALE_USER_DEFAULT, step.flags,
                                        &parameters, &result, &exception, &argument_error);
    ::VariantClear(&result);
    ::SysFreeString(exception.bstrSource);
    ::SysFreeString(exception.bstrDescription);
    ::SysFreeString(exception.bstrHelpFile);
    // The strings are freed through this vector and not by clearing the VARIANTs, which would free
    // by-value strings twice. If the control replaced an in/out string, its slot holds the new
    // one, and that is freed. This precedes the check of hr, so a failed call frees them too.
    for (BSTR text : strings) ::SysFreeString(text);
    if (FAILED(hr)) {
      char text[64];
      std::snprintf(text, sizeof(text), " failed: 0x%08lX", static_cast<unsigned long>(hr));
      *error = std::string(step.member.begin(), step.member.end()) + text;
      return false;
    }
  }
  return true;
}

}  // namespace torvane_bench
