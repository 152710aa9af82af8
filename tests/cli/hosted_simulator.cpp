// The simulator's thread in the test process: activation, one control, the message loop.
#include "hosted_simulator.h"

#include <objbase.h>
#include <oleauto.h>

#include "cash_changer_sim.h"
#include "devkit_support/control_identities.h"

namespace torvane_cli_test {

HostedSimulator::HostedSimulator()
    : started_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      stop_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  // Started only once both events exist, because Serve uses them. The wait below holds the
  // constructor until hr_ is final, so ready() and error() need no lock.
  thread_ = std::thread([this] { Serve(); });
  ::WaitForSingleObject(started_, INFINITE);
}

HostedSimulator::~HostedSimulator() {
  ::SetEvent(stop_);
  // Serve has released the control and deactivated by the time this returns; only then may the
  // handles it waits on be closed.
  thread_.join();
  ::CloseHandle(started_);
  ::CloseHandle(stop_);
}

nlohmann::json HostedSimulator::Direct(const std::string& request) {
  char* answer = nullptr;
  CashChangerSimRequest(request.c_str(), &answer);
  // Parses without exceptions: a null answer becomes JSON null, and unreadable text becomes a
  // discarded value.
  nlohmann::json json = nlohmann::json::parse(answer == nullptr ? "null" : answer, nullptr, false);
  CashChangerSimFree(answer);
  return json;
}

void HostedSimulator::Serve() {
  HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const bool initialized = SUCCEEDED(hr);
  bool activated = false;
  IDispatch* control = nullptr;
  if (initialized) {
    hr = CashChangerSimActivate(0);
    activated = SUCCEEDED(hr);
  }
  if (activated) {
    Direct("reset");
    hr = ::CoCreateInstance(devkit_support::kControlClsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                            reinterpret_cast<void**>(&control));
  }
  // Holds the first step that failed, or the creation's result. It must be set before the event
  // that lets the constructor go on.
  hr_ = hr;
  ::SetEvent(started_);
  if (control != nullptr) {
    for (;;) {
      const DWORD woken = ::MsgWaitForMultipleObjects(1, &stop_, FALSE, INFINITE, QS_ALLINPUT);
      // WAIT_OBJECT_0 is the stop event and WAIT_OBJECT_0 + 1 a message; a failed wait also ends
      // the loop.
      if (woken != WAIT_OBJECT_0 + 1) break;
      MSG message;
      // Empties the queue, because the wait wakes only for input that has arrived since the queue
      // was last looked at.
      while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
      }
    }
    control->Release();
  }
  if (activated) {
    Direct("reset");
    CashChangerSimDeactivate();
  }
  if (initialized) ::CoUninitialize();
}

}  // namespace torvane_cli_test
