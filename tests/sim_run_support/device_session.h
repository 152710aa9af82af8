// DeviceSession: the plugin DLL as an app runs it — loaded into our engine and registered — with
// the simulated cash changer as its control, activated in this process with the session's options
// and reset to its starting float, and the simulator's control surface beside it. The engine keeps
// no reply once read, and the test takes the plugin's sent events in stretches, so that a long run
// holds neither. The process's output is the test's TraceFile's. The control surface and the sent
// events are read as the benchmark reads them (devkit_runner).
#ifndef TORVANE_TESTS_SIM_RUN_SUPPORT_DEVICE_SESSION_H_
#define TORVANE_TESTS_SIM_RUN_SUPPORT_DEVICE_SESSION_H_

#include <flutter/encodable_value.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app_engine.h"
#include "devkit_runner/sent_events.h"
#include "devkit_runner/sim_request.h"
#include "pump_some.h"

namespace sim_run {

using devkit_runner::SentEvent;
using devkit_runner::SimRequest;
using devkit_runner::TakeSentEvents;

// The simulated cash changer activated on the calling thread with `sim_options` (0, or
// CASH_CHANGER_SIM_WORKER_EVENTS) and reset to its starting float; reset and deactivated again
// with the object, which is to outlive every engine that made a control meanwhile.
class SimActivation {
 public:
  explicit SimActivation(DWORD sim_options);
  ~SimActivation();

  SimActivation(const SimActivation&) = delete;
  SimActivation& operator=(const SimActivation&) = delete;

  bool active() const { return SUCCEEDED(activation_); }

 private:
  HRESULT activation_;
};

class DeviceSession {
 public:
  // `sim_options` for CashChangerSimActivate (0, or CASH_CHANGER_SIM_WORKER_EVENTS).
  explicit DeviceSession(DWORD sim_options = 0);
  // The engine (and the plugin with it) goes before the simulator is deactivated.
  ~DeviceSession() { engine_.reset(); }

  DeviceSession(const DeviceSession&) = delete;
  DeviceSession& operator=(const DeviceSession&) = delete;

  // Whether the simulator was activated and the plugin loaded and registered.
  bool ready() const { return ready_; }
  engine_driver::AppEngine& engine() { return *engine_; }

  // A method call on the channel "torvane", with null arguments or with `arguments`.
  engine_driver::MethodReply Call(const std::string& method);
  engine_driver::MethodReply Call(const std::string& method,
                                  const flutter::EncodableValue& arguments);

  nlohmann::json Sim(const std::string& line) { return SimRequest(line); }
  std::vector<SentEvent> TakeEvents() { return TakeSentEvents(*engine_); }

 private:
  SimActivation simulator_;
  std::unique_ptr<engine_driver::AppEngine> engine_;
  bool ready_ = false;
};

using torvane_test::PumpSome;

// The tick count in milliseconds.
uint64_t NowMs();

}  // namespace sim_run

#endif  // TORVANE_TESTS_SIM_RUN_SUPPORT_DEVICE_SESSION_H_
