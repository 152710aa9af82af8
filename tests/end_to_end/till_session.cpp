// TillSession and the expected replies of the end-to-end tests.
#include "till_session.h"

#include <gtest/gtest.h>

#include "cash_changer_sim.h"
#include "stream_capture.h"

namespace end_to_end {

using engine_driver::MethodReply;
using flutter::EncodableMap;
using flutter::EncodableValue;

// Sets up and tears down one plugin run against the simulator, and turns calls, control requests
// and recorded app-side calls into values a test can compare. The simulator is activated and reset
// before the plugin loads, and the destructor undoes this in reverse. Failed checks here do not
// stop construction, so a test goes on after them.
TillSession::TillSession(DWORD options) : activation_(CashChangerSimActivate(options)) {
  EXPECT_EQ(activation_, S_OK) << "the simulator did not activate";
  Sim("reset");
  engine_ = std::make_unique<engine_driver::AppEngine>();
  torvane_test::StreamCapture capture;
  EXPECT_NE(engine_->LoadPlugin(), nullptr) << "torvane_plugin.dll did not load and register";
}

TillSession::~TillSession() {
  {
    // The inner block ends the capture as soon as the engine is gone, before the simulator is
    // reset.
    torvane_test::StreamCapture capture;
    engine_.reset();
  }
  Sim("reset");
  // Deactivates only what was activated; a failed activation has nothing to undo.
  if (SUCCEEDED(activation_)) CashChangerSimDeactivate();
}

MethodReply TillSession::Call(const std::string& method) { return Call(method, EncodableValue()); }

MethodReply TillSession::Call(const std::string& method, const EncodableValue& arguments) {
  torvane_test::StreamCapture capture;
  return engine_->Call(method, arguments);
}

nlohmann::json TillSession::Sim(const std::string& request) {
  return sim_test::SimRequest(request);
}

long long TillSession::MoneyHeld() { return sim_test::MoneyHeld(); }

std::vector<int32_t> TillSession::Sent(const std::string& method) const {
  std::vector<int32_t> arguments;
  for (const engine_driver::SentMethodCall& call : engine_->SentCalls()) {
    if (call.method != method) continue;
    const int32_t* value = std::get_if<int32_t>(&call.arguments);
    // An argument of another type fails the test but is left out of the list, which is then
    // shorter than the number of calls.
    EXPECT_NE(value, nullptr) << Describe(call);
    if (value != nullptr) arguments.push_back(*value);
  }
  return arguments;
}

// True when nothing was sent at all, so check the number of events first.
bool TillSession::AllSentFromThisThread() const {
  for (const engine_driver::SentMethodCall& call : engine_->SentCalls()) {
    if (call.thread_id != ::GetCurrentThreadId()) return false;
  }
  return true;
}

bool TillSession::PumpUntil(const std::function<bool()>& done) {
  // Gives up after 5000 ms. The condition is tested before the deadline, so one that already holds
  // returns true without pumping.
  const ULONGLONG deadline = ::GetTickCount64() + 5000;
  torvane_test::StreamCapture capture;
  while (!done()) {
    if (::GetTickCount64() >= deadline) return false;
    engine_driver::AppEngine::PumpMessages();
    // Sleeps until a message arrives, but at most 10 ms, so a condition that changes without a
    // message is noticed too.
    if (!done()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

EncodableValue Args(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
  EncodableMap map;
  // A key given twice keeps its last value.
  for (const auto& entry : entries) map[EncodableValue(entry.first)] = entry.second;
  return EncodableValue(map);
}

MethodReply Integer(int32_t value) { return MethodReply::Success(EncodableValue(value)); }

MethodReply Text(const std::string& value) { return MethodReply::Success(EncodableValue(value)); }

// The value may be of any type, since replies echo either a number or a cash text.
MethodReply StatusMap(int32_t code, const EncodableValue& value, const std::string& message) {
  return MethodReply::Success(EncodableValue(EncodableMap{
      {EncodableValue("code"), EncodableValue(code)},
      {EncodableValue("value"), value},
      {EncodableValue("message"), EncodableValue(message)},
  }));
}

}  // namespace end_to_end
