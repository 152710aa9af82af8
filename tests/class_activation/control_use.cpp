// The device thread's use of the control, step by step, with every failure written down.
#include "control_use.h"

#include <ocidl.h>

#include "apartment_thread.h"
#include "devkit_support/control_identities.h"
#include "devkit_support/hresult_text.h"
#include "invoke_helpers.h"

namespace activation_test {
namespace {

using devkit_support::HresultText;

// Notes a call that failed or answered another code than 0.
void Check(const char* step, fake::Outcome outcome, bool has_code, ControlUse* use) {
  // Anything but S_OK is noted, even another success code such as S_FALSE. The returned value is
  // looked at only after S_OK, and only for methods: a property put has no code to give.
  if (outcome.hr != S_OK) {
    use->failures.push_back(std::string(step) + ": " + HresultText(outcome.hr));
  } else if (has_code && (outcome.result.vt() != VT_I4 || V_I4(outcome.result.get()) != 0)) {
    use->failures.push_back(std::string(step) + ": not the code 0");
  }
}

// Returns a reference that the caller must release, or null when the control has no connection
// points or none for the events interface.
IConnectionPoint* EventsConnectionPoint(IDispatch* control) {
  IConnectionPointContainer* container = nullptr;
  if (FAILED(control->QueryInterface(IID_IConnectionPointContainer,
                                     reinterpret_cast<void**>(&container)))) {
    return nullptr;
  }
  IConnectionPoint* point = nullptr;
  container->FindConnectionPoint(devkit_support::kEventsIid, &point);
  container->Release();
  return point;
}

}  // namespace

ControlUse UseControl(const std::function<void()>& fire) {
  ControlUse use;
  use.thread = ::GetCurrentThreadId();
  IUnknown* unknown = nullptr;
  use.creation = ::CoCreateInstance(devkit_support::kControlClsid, nullptr, CLSCTX_ALL,
                                    IID_IUnknown, reinterpret_cast<void**>(&unknown));
  if (FAILED(use.creation)) return use;
  // Kept as a number before the release below. COM gives an object one IUnknown address for its
  // whole life, so a test can compare this with the address of the object it expects.
  use.identity = reinterpret_cast<uintptr_t>(unknown);
  IUnknown* multi_qi = nullptr;
  use.multi_qi = unknown->QueryInterface(IID_IMultiQI, reinterpret_cast<void**>(&multi_qi));
  if (multi_qi != nullptr) multi_qi->Release();
  IDispatch* control = nullptr;
  const HRESULT queried =
      unknown->QueryInterface(devkit_support::kControlIid, reinterpret_cast<void**>(&control));
  // From here the dual interface's reference alone keeps the control alive; if that query failed,
  // nothing is held and the early return leaks nothing.
  unknown->Release();
  if (FAILED(queried)) {
    use.failures.push_back("QueryInterface for the dual interface: " + HresultText(queried));
    return use;
  }

  auto* sink = new sim_test::RecordingSink();
  IConnectionPoint* point = EventsConnectionPoint(control);
  DWORD cookie = 0;
  // A missing connection point is turned into E_NOINTERFACE, so it is noted as a failed Advise and
  // the run goes on. The steps below don't stop at a failure either, so one run lists them all and
  // still reaches the releases.
  const HRESULT advised = point == nullptr ? E_NOINTERFACE : point->Advise(sink, &cookie);
  if (FAILED(advised)) use.failures.push_back("Advise: " + HresultText(advised));

  Check("Open", fake::CallMethod(control, L"Open", fake::DispArgs().Bstr(L"CashChanger")), true,
        &use);
  Check("ClaimDevice", fake::CallMethod(control, L"ClaimDevice", fake::DispArgs().Long(1000)),
        true, &use);
  Check("DeviceEnabled", fake::PutBool(control, L"DeviceEnabled", VARIANT_TRUE), false, &use);
  if (fire) fire();
  if (!sim_test::PumpUntil([sink] { return !sink->Events().empty(); })) {
    use.failures.push_back("no event within 10 s");
  }
  // Taken before Unadvise and Close, so what those steps might fire is not among the events.
  use.events = sink->Events();

  if (point != nullptr) {
    // The cookie means something only after a successful Advise.
    if (SUCCEEDED(advised)) point->Unadvise(cookie);
    point->Release();
  }
  Check("Close", fake::CallMethod(control, L"Close", fake::DispArgs()), true, &use);
  control->Release();
  sink->Release();
  return use;
}

ControlUse UseJammingSimulatorOnNewThread() {
  ControlUse use;
  ApartmentThread device([&use] {
    use = UseControl([] {
      char* answer = nullptr;
      CashChangerSimRequest("jam", &answer);
      CashChangerSimFree(answer);
    });
  });
  // The device thread writes `use` through a reference to this frame, so it must have ended before
  // the result is read or returned.
  device.Join();
  return use;
}

}  // namespace activation_test
