// Creating the installed control once, as the plugin will, to find out whether it can be.
#include "installed_control.h"

#include <objbase.h>
#include <ole2.h>
#include <wrl/client.h>

#include "devkit_support/control_identities.h"
#include "devkit_support/hresult_text.h"
#include "no_device.h"

namespace torvane_cli {
namespace {

ControlProbe TrySteps() {
  Microsoft::WRL::ComPtr<IUnknown> unknown;
  HRESULT hr = ::CoCreateInstance(devkit_support::kControlClsid, nullptr, CLSCTX_ALL,
                                  IID_IUnknown, reinterpret_cast<void**>(unknown.GetAddressOf()));
  if (FAILED(hr)) return ControlProbe{"CoCreateInstance", hr};
  hr = ::OleRun(unknown.Get());
  if (FAILED(hr)) return ControlProbe{"OleRun", hr};
  Microsoft::WRL::ComPtr<IUnknown> dual;
  hr = unknown->QueryInterface(devkit_support::kControlIid,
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
  return "no cash changer control could be created: " + probe.step + " failed: " +
         devkit_support::HresultText(probe.result) +
         " (see \"Troubleshooting at the till\" in the README)";
}

}  // namespace torvane_cli
