/*
 * Puts a simulated device under one engine: the simulator is activated and reset first, then the
 * engine is made and the plugin loaded into it, and method calls go through that engine.
 */
#include "device_session.h"

#include "cash_changer_sim.h"

namespace sim_run {

using engine_driver::MethodReply;
using flutter::EncodableValue;

SimActivation::SimActivation(DWORD sim_options)
    : activation_(CashChangerSimActivate(sim_options)) {
  SimRequest("reset");
}

SimActivation::~SimActivation() {
  SimRequest("reset");
  if (SUCCEEDED(activation_)) CashChangerSimDeactivate();
}

DeviceSession::DeviceSession(DWORD sim_options) : simulator_(sim_options) {
  engine_ = std::make_unique<engine_driver::AppEngine>();
  engine_->set_keeps_replies(false);
  // The && stops at a failed activation, so the plugin is then not loaded at all.
  ready_ = simulator_.active() && engine_->LoadPlugin() != nullptr;
}

MethodReply DeviceSession::Call(const std::string& method) {
  return engine_->Call(method, EncodableValue());
}

MethodReply DeviceSession::Call(const std::string& method, const EncodableValue& arguments) {
  return engine_->Call(method, arguments);
}

uint64_t NowMs() { return ::GetTickCount64(); }

}  // namespace sim_run
