// UseControl: what the plugin's device thread does with the control, done with raw COM calls on
// the calling thread (an apartment of its own) and recorded for the test thread to check: create
// it (CoCreateInstance for IUnknown, CLSCTX_ALL, then the dual interface), advise an event sink,
// Open, ClaimDevice and enable it, have it fire an event, pump this thread's messages until the
// sink has seen one, then unadvise, Close and release.
#ifndef TORVANE_TESTS_CLASS_ACTIVATION_CONTROL_USE_H_
#define TORVANE_TESTS_CLASS_ACTIVATION_CONTROL_USE_H_

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim_com_support.h"

namespace activation_test {

struct ControlUse {
  DWORD thread = 0;  // the thread that used the control
  HRESULT creation = E_UNEXPECTED;
  // QueryInterface for IMultiQI, which a proxy into another apartment answers and neither the
  // simulator nor the fake does.
  HRESULT multi_qi = E_UNEXPECTED;
  uintptr_t identity = 0;  // the IUnknown created, as a number (never used as a pointer)
  // Each member or advise step that failed or answered a code other than 0, as "Open: ...".
  std::vector<std::string> failures;
  std::vector<sim_test::SeenEvent> events;  // what the sink was fired, with the firing thread
};

// `fire`, run after the control is enabled, makes it fire at least one event (null: a member
// fires one itself).
ControlUse UseControl(const std::function<void()>& fire);

// UseControl on a new apartment thread, started and waited for here, with the simulated device
// made to jam (one StatusUpdateEvent) once the control is enabled.
ControlUse UseJammingSimulatorOnNewThread();

}  // namespace activation_test

#endif  // TORVANE_TESTS_CLASS_ACTIVATION_CONTROL_USE_H_
