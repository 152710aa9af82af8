/*
 * Turns the engine's recorded messages and the simulator's text answers into values a test can
 * compare, and ties the simulator's lifetime to a session. A session activates and resets the
 * simulator first, then creates the engine and loads the plugin into it. Calls go in through the
 * engine, and the events they cause are collected later by taking the sent messages.
 */
#include "device_session.h"

#include <flutter/method_call.h>
#include <flutter/standard_method_codec.h>

#include "cash_changer_sim.h"

namespace sim_run {

using engine_driver::MethodReply;
using flutter::EncodableValue;

std::vector<SentEvent> TakeSentEvents(engine_driver::AppEngine& engine) {
  std::vector<SentEvent> events;
  const EngineDriverRef ref = engine.ref();
  const size_t count = EngineDriverSentMessageCount(ref);
  events.reserve(count);
  const flutter::StandardMethodCodec& codec = flutter::StandardMethodCodec::GetInstance();
  for (size_t i = 0; i < count; ++i) {
    const char* channel = nullptr;
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    DWORD thread = 0;
    if (!EngineDriverGetSentMessage(ref, i, &channel, &bytes, &size, &thread)) break;
    SentEvent event;
    event.thread = thread;
    std::unique_ptr<flutter::MethodCall<EncodableValue>> call =
        bytes != nullptr ? codec.DecodeMethodCall(bytes, size) : nullptr;
    // A message that cannot be decoded is still added, with an empty method and well_formed false,
    // so the caller can report it.
    if (call) {
      event.method = call->method_name();
      const int32_t* value =
          call->arguments() != nullptr ? std::get_if<int32_t>(call->arguments()) : nullptr;
      if (value != nullptr) event.value = *value;
      event.well_formed = value != nullptr && channel != nullptr && std::string(channel) == "torvane";
    }
    events.push_back(std::move(event));
  }
  EngineDriverClearSentMessages(ref);
  return events;
}

nlohmann::json SimRequest(const std::string& line) {
  char* answer = nullptr;
  const int status = CashChangerSimRequest(line.c_str(), &answer);
  nlohmann::json json = nlohmann::json::parse(answer == nullptr ? "{}" : answer, nullptr, false);
  CashChangerSimFree(answer);
  // Text that is not JSON becomes an empty object, so that the status can still be stored under
  // its key.
  if (json.is_discarded()) json = nlohmann::json::object();
  json["status"] = status;
  return json;
}

SimActivation::SimActivation(DWORD sim_options)
    : activation_(CashChangerSimActivate(sim_options)) {
  SimRequest("reset");
}

SimActivation::~SimActivation() {
  SimRequest("reset");
  // Deactivation is paired only with an activation that succeeded.
  if (SUCCEEDED(activation_)) CashChangerSimDeactivate();
}

DeviceSession::DeviceSession(DWORD sim_options) : simulator_(sim_options) {
  engine_ = std::make_unique<engine_driver::AppEngine>();
  engine_->set_keeps_replies(false);
  // When the activation failed, the plugin is not loaded at all.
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
