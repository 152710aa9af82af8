// PluginSession: the plugin DLL as an app runs it — loaded into our engine and registered — with
// a scriptable fake control registered under the control's class (or a class that refuses
// creation, or nothing at all). Each call reports its reply together with the trace lines written
// and the fake's member calls made while it ran.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_PLUGIN_SESSION_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_PLUGIN_SESSION_H_

#include <flutter/encodable_value.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app_engine.h"
#include "fake_cash_changer.h"

namespace torvane_test {

// What one call gave.
struct CallOutcome {
  engine_driver::MethodReply reply;
  // Trace lines on standard error and standard output, in order.
  std::vector<std::string> err_lines;
  std::vector<std::string> out_lines;
  // The fake control's member calls, in order.
  std::vector<std::string> calls;
};

enum class ControlSetup {
  kFake,     // the plugin creates a fake control
  kRefused,  // a class is registered but refuses creation
  kAbsent,   // no class is registered
};

class PluginSession {
 public:
  using Script = std::function<void(fake::FakeCashChanger&)>;

  // Registers the control's class as `setup` says, scripts the fake the plugin will create with
  // `script` (before the plugin creates and connects it), then loads and registers the plugin.
  explicit PluginSession(ControlSetup setup = ControlSetup::kFake, const Script& script = {});
  ~PluginSession();

  PluginSession(const PluginSession&) = delete;
  PluginSession& operator=(const PluginSession&) = delete;

  // Calls `method` with no arguments (a null value on the wire) or with `arguments`.
  CallOutcome Call(const std::string& method);
  CallOutcome Call(const std::string& method, const flutter::EncodableValue& arguments);

  // The fake control the plugin created first (fails the test when there is none).
  fake::FakeCashChanger& control();
  bool has_control() const;
  // The fake control the plugin created last (a switch of its thread creates a new one), and how
  // many it created.
  fake::FakeCashChanger& latest_control();
  size_t created_controls() const;

  engine_driver::AppEngine& engine() { return *engine_; }

  // The trace lines written while the plugin was registered (its construction).
  const std::vector<std::string>& registration_lines() const { return registration_lines_; }

  // Destroys the engine's registrar (and so the plugin) and returns the trace lines written.
  std::vector<std::string> DestroyPlugin();

 private:
  std::unique_ptr<fake::FakeControlRegistration> registration_;
  std::unique_ptr<engine_driver::AppEngine> engine_;
  std::vector<std::string> registration_lines_;
};

// Loads and registers the plugin DLL with `engine` (failing the test when it does not load and
// register), and returns the lines it wrote to standard error meanwhile.
std::vector<std::string> RegisterPlugin(engine_driver::AppEngine& engine);

// The four standard-output lines written before each DirectIO with these arguments.
std::vector<std::string> DirectIOLines(long command, long data, const std::string& text);

// An argument map: Args({{"dispense", Int(1500)}}).
flutter::EncodableValue Args(
    std::initializer_list<std::pair<const char*, flutter::EncodableValue>> entries);
inline flutter::EncodableValue Int(int32_t value) { return flutter::EncodableValue(value); }
inline flutter::EncodableValue Long(int64_t value) { return flutter::EncodableValue(value); }
inline flutter::EncodableValue Text(const std::string& value) {
  return flutter::EncodableValue(value);
}

// Expected replies.
engine_driver::MethodReply IntegerReply(int32_t value);
engine_driver::MethodReply StringReply(const std::string& value);
engine_driver::MethodReply StatusMapReply(int32_t code, const flutter::EncodableValue& value,
                                          const std::string& message);
engine_driver::MethodReply EmptyReply();
engine_driver::MethodReply ErrorReply(const std::string& code);
engine_driver::MethodReply NotInitializedError();
engine_driver::MethodReply NotInitializedStatusMap();
// The reply to a COM-level failure of `member` with `hr` (and the control's description, if any).
engine_driver::MethodReply ComErrorReply(const std::string& member, HRESULT hr,
                                         const std::string& description = "");

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_PLUGIN_SESSION_H_
