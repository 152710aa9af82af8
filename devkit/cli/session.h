// The session: our engine (flutter_windows.dll) with the plugin DLL registered on it, as an app's
// runner has it, and the cash changer the plugin finds — the simulator activated on the platform
// thread, a class that refuses creation (--no-device), or the installed control. The
// thread that starts the session is its platform thread; every member is called on it.
#ifndef DEVKIT_CLI_SESSION_H_
#define DEVKIT_CLI_SESSION_H_

#include <flutter/encodable_value.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine_api.h"
#include "app_messages.h"
#include "no_device.h"
#include "options.h"
#include "simulator_api.h"

namespace torvane_cli {

// The reply to a method call, decoded with the standard method codec (kNoReply: none came, the
// plugin kept the result or nothing was delivered).
using Reply = engine_driver::MethodReply;

// A message the plugin sent to the app's side: one of its events, decoded as a method call.
using Event = engine_driver::SentMethodCall;

// The simulator's answer to a sim action: one JSON line.
struct SimAnswer {
  bool done = false;  // carried out (false: refused or not understood)
  std::string json;
};

class Session {
 public:
  // Loads flutter_windows.dll, the simulator (for DeviceMode::kSimulator) and torvane_plugin.dll
  // from the program's folder, creates the engine, prepares the device and registers the plugin.
  // Null with *error when any of it fails.
  static std::unique_ptr<Session> Start(DeviceMode device, bool worker_events, std::string* error);

  // Shuts the engine down as a runner does (the plugin is destroyed first), then takes the
  // device's class back.
  ~Session();

  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // How long Call waits for a reply.
  static constexpr DWORD kReplyWait = 30000;

  // Calls `method` on "torvane" with `arguments` (null: no arguments) and returns its reply,
  // pumping the platform thread until it comes (at most kReplyWait).
  Reply Call(const std::string& method, const flutter::EncodableValue* arguments);

  // Asks the plugin for its device thread ("useDeviceThread" {"enabled": true}); false with
  // *error when it did not answer with its empty success.
  bool UseDeviceThread(std::string* error);

  bool has_simulator() const { return simulator_.module != nullptr; }
  DeviceMode device() const { return device_; }

  // Posts the call as Call does and returns at once: the engine's id of the message, or -1 when
  // nothing was delivered (the registrar is gone). Its reply comes through TakeReply.
  int64_t Post(const std::string& method, const flutter::EncodableValue* arguments);

  // The reply to the posted message `id`, once it has come (false until then); it is let go.
  bool TakeReply(int64_t id, Reply* reply);

  // Whether the registrar is gone (no reply can come any more).
  bool registrar_gone() const;

  // Hands `request` (a sim line without "sim") to the simulator. Needs has_simulator().
  SimAnswer Sim(const std::string& request);

  // Dispatches the platform thread's waiting messages until none is left.
  void Pump();

  // Waits until a message arrives for the platform thread, `wake` (when not null) is signalled
  // or `milliseconds` pass.
  void WaitForMessages(DWORD milliseconds, HANDLE wake = nullptr);

  // The messages the plugin sent since the last call, in the order sent.
  std::vector<Event> TakeEvents();

 private:
  Session() = default;

  DeviceMode device_ = DeviceMode::kSimulator;
  EngineApi engine_api_;
  EngineDriverRef engine_ = nullptr;
  SimulatorApi simulator_;
  bool simulator_active_ = false;
  RefusedControlClass refused_;
  size_t events_seen_ = 0;
};

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_SESSION_H_
