/*
 * Loads the plugin into one or more engines and turns each message sent into a Delivery. Engine
 * and fake are paired by order of creation, so index i means the same pair throughout. All engines
 * share one trace, and each take consumes the output so far, which is why a message's output is
 * collected right after it is delivered.
 */
#include "fuzz_session.h"

#include <flutter/method_call.h>
#include <flutter/standard_method_codec.h>
#include <gtest/gtest.h>

#include <utility>

namespace reliability {

FuzzSession::FuzzSession(devkit_runner::TraceFile& trace, size_t engines)
    : trace_(trace), registration_(std::make_unique<fake::FakeControlRegistration>()) {
  for (size_t i = 0; i < engines; ++i) {
    auto engine = std::make_unique<engine_driver::AppEngine>();
    engine->set_keeps_replies(false);
    if (engine->LoadPlugin() == nullptr) ADD_FAILURE() << "torvane_plugin.dll did not load";
    engines_.push_back(std::move(engine));
    // The fake must appear while its plugin loads: after engine 2 the count has to be 3, or
    // Created(i) would pair engines with the wrong fakes.
    if (registration_->CreatedCount() != i + 1) ADD_FAILURE() << "plugin " << i << " has no fake";
  }
  // Drops the output of loading, so that it is not counted with the first message.
  trace_.TakeNew();
}

FuzzSession::~FuzzSession() {
  engines_.clear();
  registration_.reset();
}

fake::FakeCashChanger& FuzzSession::control(size_t i) {
  fake::FakeCashChanger* created = registration_->Created(i);
  if (created == nullptr) {
    ADD_FAILURE() << "no fake control " << i;
    // A reference has to be returned even now; the test is already marked as failed.
    return registration_->Next();
  }
  return *created;
}

Delivery FuzzSession::Send(size_t i, const uint8_t* bytes, size_t size) {
  fake::FakeCashChanger& fake = control(i);
  fake.ClearCalls();
  Delivery delivery;
  const EngineDriverRef engine = engines_[i]->ref();
  // The reply is fetched straight after sending, with no pumping between, so one that came later
  // would count as unanswered.
  const int64_t id = EngineDriverSendMessage(engine, "torvane", bytes, size);
  const uint8_t* reply = nullptr;
  size_t reply_size = 0;
  delivery.answered = EngineDriverGetReply(engine, id, &reply, &reply_size);
  // Copied before the release below gives the engine's bytes up. An empty reply leaves the vector
  // empty with `answered` true, which sets it apart from no reply.
  if (delivery.answered && reply_size > 0) delivery.reply.assign(reply, reply + reply_size);
  EngineDriverReleaseReply(engine, id);
  delivery.trace = trace_.TakeNew();
  delivery.calls = fake.Calls();
  delivery.rejections = fake.Rejections();
  return delivery;
}

std::string FuzzSession::Pump() {
  engine_driver::AppEngine::PumpMessages();
  return trace_.TakeNew();
}

// The engine itself stays, so its sent messages can still be read afterwards.
void FuzzSession::DestroyPlugin(size_t i) { engines_[i]->DestroyRegistrar(); }

std::vector<uint8_t> EncodeCall(const std::string& method,
                                const flutter::EncodableValue& arguments) {
  flutter::MethodCall<flutter::EncodableValue> call(
      method, std::make_unique<flutter::EncodableValue>(arguments));
  return *flutter::StandardMethodCodec::GetInstance().EncodeMethodCall(call);
}

std::string Shortened(const std::string& text, size_t limit) {
  if (text.size() <= limit) return text;
  return text.substr(0, limit) + "… (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace reliability
