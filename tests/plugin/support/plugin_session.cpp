/*
 * Runs the plugin in an app engine, against a fake control or none, and gathers what each call
 * gives: the reply, the control's calls and the trace lines. A session sets up the fake's class
 * first, then loads the plugin into a new engine, and takes them down in reverse. The builders at
 * the end make the replies and lines that tests compare with those outcomes.
 */
#include "plugin_session.h"

#include <gtest/gtest.h>

#include "devkit_support/hresult_text.h"
#include "stream_capture.h"

namespace torvane_test {

using engine_driver::MethodReply;
using flutter::EncodableMap;
using flutter::EncodableValue;

PluginSession::PluginSession(ControlSetup setup, const Script& script) {
  if (setup == ControlSetup::kFake) {
    registration_ = std::make_unique<fake::FakeControlRegistration>();
    // The script has to run before RegisterPlugin, because the plugin creates its control and
    // connects to it while registering.
    if (script) script(registration_->Next());
  } else if (setup == ControlSetup::kRefused) {
    registration_ = std::make_unique<fake::FakeControlRegistration>(
        fake::FakeControlRegistration::Mode::kRefusesCreation);
  }
  engine_ = std::make_unique<engine_driver::AppEngine>();
  registration_lines_ = RegisterPlugin(*engine_);
  // Drops what the construction itself recorded, so that a test sees only what came later.
  if (has_control()) {
    control().ClearCalls();
    control().ClearReleaseLog();
  }
}

PluginSession::~PluginSession() {
  // The engine (and with it the plugin) goes before the fake's class is revoked.
  StreamCapture capture;
  engine_.reset();
  registration_.reset();
}

CallOutcome PluginSession::Call(const std::string& method) {
  return Call(method, EncodableValue());
}

CallOutcome PluginSession::Call(const std::string& method, const EncodableValue& arguments) {
  if (has_control()) latest_control().ClearCalls();
  CallOutcome outcome;
  {
    StreamCapture capture;
    outcome.reply = engine_->Call(method, arguments);
    capture.Stop();
    outcome.err_lines = capture.ErrLines();
    outcome.out_lines = capture.OutLines();
  }
  // Looked up again, since the call may have created another control: with one before and two
  // after, the calls come from Created(1), not from the one cleared above.
  if (has_control()) outcome.calls = latest_control().Calls();
  return outcome;
}

bool PluginSession::has_control() const {
  return registration_ != nullptr && registration_->CreatedCount() > 0;
}

// Stays on the first control created, even when a later one exists; latest_control() follows the
// newest.
fake::FakeCashChanger& PluginSession::control() {
  fake::FakeCashChanger* created = registration_ ? registration_->Created(0) : nullptr;
  if (created == nullptr) {
    ADD_FAILURE() << "the plugin created no fake control";
    created = &registration_->Next();
  }
  return *created;
}

fake::FakeCashChanger& PluginSession::latest_control() {
  const size_t count = created_controls();
  if (count == 0) return control();
  return *registration_->Created(count - 1);
}

size_t PluginSession::created_controls() const {
  return registration_ != nullptr ? registration_->CreatedCount() : 0;
}

// Only the registrar goes; the engine and the fake's registration stay, so the control can still
// be inspected afterwards.
std::vector<std::string> PluginSession::DestroyPlugin() {
  StreamCapture capture;
  engine_->DestroyRegistrar();
  capture.Stop();
  return capture.ErrLines();
}

std::vector<std::string> RegisterPlugin(engine_driver::AppEngine& engine) {
  StreamCapture capture;
  const HMODULE module = engine.LoadPlugin();
  // Stopped before the check, so that a failure message is not captured with the plugin's output.
  capture.Stop();
  EXPECT_NE(module, nullptr) << "torvane_plugin.dll did not load and register";
  return capture.ErrLines();
}

std::vector<std::string> DirectIOLines(long command, long data, const std::string& text) {
  return {"IOPOSCashChanger_1_5 DirectIO", "Command: " + std::to_string(command),
          "pData: " + std::to_string(data), "pString: " + text};
}

EncodableValue Args(std::initializer_list<std::pair<const char*, EncodableValue>> entries) {
  EncodableMap map;
  // A name given twice keeps its last value.
  for (const auto& entry : entries) map[EncodableValue(entry.first)] = entry.second;
  return EncodableValue(map);
}

MethodReply IntegerReply(int32_t value) { return MethodReply::Success(EncodableValue(value)); }

MethodReply StringReply(const std::string& value) {
  return MethodReply::Success(EncodableValue(value));
}

MethodReply StatusMapReply(int32_t code, const EncodableValue& value, const std::string& message) {
  return MethodReply::Success(EncodableValue(EncodableMap{
      {EncodableValue("code"), EncodableValue(code)},
      {EncodableValue("value"), value},
      {EncodableValue("message"), EncodableValue(message)},
  }));
}

MethodReply EmptyReply() { return MethodReply::Success(); }

MethodReply ErrorReply(const std::string& code) { return MethodReply::Error(code); }

MethodReply NotInitializedError() { return ErrorReply("Cash Changer not initialized"); }

MethodReply NotInitializedStatusMap() {
  return StatusMapReply(-1, EncodableValue(0), "Cash Changer not initialized");
}

MethodReply ComErrorReply(const std::string& member, HRESULT hr, const std::string& description) {
  std::string message = member + " failed: " + devkit_support::HresultText(hr);
  if (!description.empty()) message += " " + description;
  // HRESULT is a long, so the cast selects the int32 alternative. For a member "Open" failing with
  // E_FAIL and no description, the message is "Open failed: 0x80004005" and the details are
  // -2147467259.
  return MethodReply::Error("com_error", message, EncodableValue(static_cast<int32_t>(hr)));
}

}  // namespace torvane_test
