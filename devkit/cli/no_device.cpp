// Activating and taking back the refusing class.
#include "no_device.h"

namespace torvane_cli {

HRESULT RefusedControlClass::Activate(const std::wstring& dll_path) {
  if (context_.active()) return S_OK;
  return context_.Activate(dll_path);
}

void RefusedControlClass::Deactivate() { context_.Deactivate(); }

}  // namespace torvane_cli
