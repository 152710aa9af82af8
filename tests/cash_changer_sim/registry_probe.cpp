// Creates the cash changer control through the registry alone (its ProgIDs and CoCreateInstance),
// as an app on a development machine would, and opens it by name; or, given "absent", checks that
// nothing of it is registered. Writes what it found to standard output; exits 0 when it found what
// it was asked to.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <cstring>

#include "devkit_support/control_identities.h"

namespace {

using devkit_support::kControlClsid;
using devkit_support::kControlIid;

// Looks the control up by ProgID and by class id, prints each HRESULT, and reduces the findings to
// an exit code. A ProgID counts only if it leads to this exact class id. Present goes on to create
// the object and call Open by name through IDispatch, so a registration whose object cannot be
// used fails too. COM must be initialised before either check runs, and both release the
// interfaces they obtained before main uninitialises it.
bool ProgIdIsTheControl(const wchar_t* prog_id) {
  CLSID clsid = {};
  const HRESULT hr = ::CLSIDFromProgID(prog_id, &clsid);
  std::printf("CLSIDFromProgID(%ls): 0x%08lX\n", prog_id, static_cast<unsigned long>(hr));
  return SUCCEEDED(hr) && IsEqualCLSID(clsid, kControlClsid);
}

// Returns -1 when the call itself fails or gives no long, otherwise the control's own result. The
// caller keeps its reference to control.
long CallOpen(IDispatch* control) {
  LPOLESTR name = const_cast<LPOLESTR>(L"Open");
  DISPID id = DISPID_UNKNOWN;
  if (FAILED(control->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id))) return -1;
  VARIANTARG argument;
  ::VariantInit(&argument);
  V_VT(&argument) = VT_BSTR;
  // The caller of Invoke keeps ownership of the arguments, so VariantClear frees this string
  // afterwards.
  V_BSTR(&argument) = ::SysAllocString(L"CashChanger");
  // One positional argument and no named ones.
  DISPPARAMS params = {&argument, nullptr, 1, 0};
  VARIANT result;
  ::VariantInit(&result);
  const HRESULT hr = control->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                     &result, nullptr, nullptr);
  ::VariantClear(&argument);
  // The value has to be read before the result is cleared.
  const long code = SUCCEEDED(hr) && V_VT(&result) == VT_I4 ? V_I4(&result) : -1;
  ::VariantClear(&result);
  return code;
}

bool Present() {
  bool found = ProgIdIsTheControl(L"OPOS.CashChanger");
  // The lookup stands before found, so that it runs and prints its line even when the first ProgID
  // failed.
  found = ProgIdIsTheControl(L"OPOS.CashChanger.1.16") && found;
  IUnknown* unknown = nullptr;
  const HRESULT hr = ::CoCreateInstance(kControlClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                        reinterpret_cast<void**>(&unknown));
  std::printf("CoCreateInstance: 0x%08lX\n", static_cast<unsigned long>(hr));
  if (FAILED(hr)) return false;
  IDispatch* control = nullptr;
  if (FAILED(unknown->QueryInterface(kControlIid, reinterpret_cast<void**>(&control)))) {
    std::printf("no dual interface\n");
    // A failed QueryInterface hands out no reference, so only the first one is released here.
    unknown->Release();
    return false;
  }
  const long open = CallOpen(control);
  std::printf("Open: %ld\n", open);
  control->Release();
  unknown->Release();
  return found && open == 0;
}

bool Absent() {
  const bool no_prog_id = !ProgIdIsTheControl(L"OPOS.CashChanger") &&
                          !ProgIdIsTheControl(L"OPOS.CashChanger.1.16");
  IUnknown* unknown = nullptr;
  const HRESULT hr = ::CoCreateInstance(kControlClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                        reinterpret_cast<void**>(&unknown));
  std::printf("CoCreateInstance: 0x%08lX\n", static_cast<unsigned long>(hr));
  if (SUCCEEDED(hr)) unknown->Release();
  // Only this code proves absence. A class that is registered but whose server cannot be loaded
  // fails with another one and counts as still present.
  return no_prog_id && hr == REGDB_E_CLASSNOTREG;
}

}  // namespace

int main(int argc, char** argv) {
  const bool want_absent = argc > 1 && std::strcmp(argv[1], "absent") == 0;
  // 2 keeps a failure to start COM apart from 1, the answer that the check itself did not hold.
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  const bool ok = want_absent ? Absent() : Present();
  ::CoUninitialize();
  std::printf("%s\n", ok ? "as expected" : "NOT as expected");
  return ok ? 0 : 1;
}
