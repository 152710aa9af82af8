// Creating the installed control once, as the plugin will, to find out whether it can be.
#include "installed_control.h"

#include <objbase.h>
#include <ole2.h>
#include <wrl/client.h>

#include <cstdio>

#include "no_device.h"

namespace torvane_cli {
namespace {

// {CCB90032-B81E-11D2-AB74-0040054C3719}: the cash changer control's class.
constexpr CLSID kCashChangerClsid = {
    0xccb90032, 0xb81e, 0x11d2, {0xab, 0x74, 0x00, 0x40, 0x05, 0x4c, 0x37, 0x19}};

// {CCB95031-B81E-11D2-AB74-0040054C3719}: the control's dual interface.
constexpr IID kCashChangerDualInterface = {
    0xccb95031, 0xb81e, 0x11d2, {0xab, 0x74, 0x00, 0x40, 0x05, 0x4c, 0x37, 0x19}};

ControlProbe TrySteps() {
  Microsoft::WRL::ComPtr<IUnknown> unknown;
  HRESULT hr = ::CoCreateInstance(kCashChangerClsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                  reinterpret_cast<void**>(unknown.GetAddressOf()));
  if (FAILED(hr)) return ControlProbe{"CoCreateInstance", hr};
  hr = ::OleRun(unknown.Get());
  if (FAILED(hr)) return ControlProbe{"OleRun", hr};
  Microsoft::WRL::ComPtr<IUnknown> dual;
  hr = unknown->QueryInterface(kCashChangerDualInterface,
                               reinterpret_cast<void**>(dual.GetAddressOf()));
  if (FAILED(hr) || !dual) return ControlProbe{"QueryInterface", FAILED(hr) ? hr : E_NOINTERFACE};
  return ControlProbe{};
}

}  // namespace

ControlProbe ProbeInstalledControl() {
  const HRESULT init = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(init)) return ControlProbe{"CoInitializeEx", init};
  // Every reference is released inside, before COM is uninitialised.
  ControlProbe probe = TrySteps();
  ::CoUninitialize();
  return probe;
}

std::string ProbeFailureText(const ControlProbe& probe) {
  char code[16];
  std::snprintf(code, sizeof(code), "0x%08lX", static_cast<unsigned long>(probe.result));
  return "no cash changer control could be created: " + probe.step + " failed: " + code +
         " (see \"Troubleshooting at the till\" in the README)";
}

}  // namespace torvane_cli
