// A C++ layer over the engine driver API for tests and tools: an engine owned by an object, method
// calls sent and their replies decoded with the standard method codec (app_messages.h), the
// plugin's outgoing calls decoded, and readable text for values and replies in test failure
// messages.
#ifndef DEVKIT_FLUTTER_DRIVER_APP_ENGINE_H_
#define DEVKIT_FLUTTER_DRIVER_APP_ENGINE_H_

#include <flutter/encodable_value.h>
#include <flutter_plugin_registrar.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "engine_driver.h"
#include "app_messages.h"

namespace engine_driver {

// An engine with its registrar, made on the calling thread (its platform thread, where every
// member but SentCalls is to be called) and destroyed with the object.
class AppEngine {
 public:
  AppEngine();
  ~AppEngine();

  AppEngine(const AppEngine&) = delete;
  AppEngine& operator=(const AppEngine&) = delete;

  EngineDriverRef ref() const { return engine_; }

  // Null after DestroyRegistrar.
  FlutterDesktopPluginRegistrarRef registrar() const;

  // Loads a plugin DLL and registers it with this engine's registrar. Returns the module (it
  // stays loaded, as in an app), or null when the DLL or the function cannot be found.
  HMODULE LoadPlugin(const wchar_t* dll = L"torvane_plugin.dll",
                     const char* register_function = "TorvanePluginCApiRegisterWithRegistrar");

  // Calls `method` on `channel` and returns its reply: sends it (EngineDriverSendMessage), then
  // pumps the platform thread until the reply comes, the registrar is gone, or kReplyWait passes
  // (then NoReply). Null `arguments` are encoded as a null value, as the C++ codec does.
  MethodReply Call(const std::string& method,
                   const flutter::EncodableValue* arguments = nullptr,
                   const std::string& channel = "torvane");
  MethodReply Call(const std::string& method,
                   const flutter::EncodableValue& arguments,
                   const std::string& channel = "torvane");

  // Sends `method` (EngineDriverSendMessage: returns once its handler has returned) and returns
  // the message id, for a reply that may come later (ReplyTo, WaitForReply).
  int64_t StartCall(const std::string& method,
                    const flutter::EncodableValue* arguments = nullptr,
                    const std::string& channel = "torvane");

  // Posts `method` (EngineDriverPostMessage) and returns its id at once: it is delivered when the
  // platform thread next pumps, so several calls can be in flight.
  int64_t PostCall(const std::string& method,
                   const flutter::EncodableValue* arguments = nullptr,
                   const std::string& channel = "torvane");
  int64_t PostCall(const std::string& method,
                   const flutter::EncodableValue& arguments,
                   const std::string& channel = "torvane");

  // Delivers `method` at once (EngineDriverSendMessageNow) and returns the reply it got meanwhile.
  MethodReply CallNow(const std::string& method,
                      const flutter::EncodableValue* arguments = nullptr,
                      const std::string& channel = "torvane");

  // Sends raw bytes on `channel` and returns their reply, waiting as Call does.
  MethodReply SendRaw(const std::string& channel, const std::vector<uint8_t>& bytes);

  // The reply so far to the message with `id`.
  MethodReply ReplyTo(int64_t id) const;
  // Whether the message with `id` has its reply.
  bool HasReply(int64_t id) const;
  // Where its reply came among the engine's replies and sent messages (0: none yet).
  uint64_t ReplySequence(int64_t id) const;

  // How long Call waits for a reply.
  static constexpr DWORD kReplyWait = 30000;

  // Pumps the platform thread until the message with `id` has its reply, the registrar is gone
  // or `milliseconds` pass, and returns the reply so far.
  MethodReply WaitForReply(int64_t id, DWORD milliseconds = kReplyWait);

  // Closes the engine's window (EngineDriverPostClose): the registrar goes when a loop of the
  // platform thread dispatches it.
  bool PostClose();

  // Whether the engine keeps each reply once Call, SendRaw or ReplyTo has read it (the default:
  // ReplyTo reads it again), or lets it go at once, so that a long run holds no replies. A reply
  // that has not come yet is kept until it has been read.
  void set_keeps_replies(bool keeps) { keeps_replies_ = keeps; }
  bool keeps_replies() const { return keeps_replies_; }

  // Lets the reply to the message with `id` go (EngineDriverReleaseReply); false when the engine
  // held nothing for it.
  bool ReleaseReply(int64_t id);

  // Every message the plugins sent through this engine, in order. Any thread.
  std::vector<SentMethodCall> SentCalls() const;
  void ClearSentCalls();

  // Shuts the registrar down: the destruction handlers run (plugins are destroyed), then the
  // messenger becomes unavailable.
  void DestroyRegistrar();

  // Dispatches the calling thread's waiting messages; returns how many.
  static size_t PumpMessages();

  // Pumps the calling thread's messages for `milliseconds`.
  static void PumpMessagesFor(DWORD milliseconds);

 private:
  EngineDriverRef engine_;
  bool keeps_replies_ = true;
};

// Readable text for a value, e.g. {"code": 0, "message": "success", "value": 1500}. An int64
// carries an L suffix (1500L); typed lists are shown as int32[1, 2] and the like.
std::string Describe(const flutter::EncodableValue& value);

// Readable text for a reply, e.g. success {"code": 0} or error("param error", "", null).
std::string Describe(const MethodReply& reply);

// Readable text for a sent call, e.g. "torvane".onEvent({"kind": 1}) from thread 42.
std::string Describe(const SentMethodCall& call);

// GoogleTest printers.
void PrintTo(const MethodReply& reply, std::ostream* os);
void PrintTo(const SentMethodCall& call, std::ostream* os);

}  // namespace engine_driver

namespace flutter {
// GoogleTest printer for values (found by argument-dependent lookup).
void PrintTo(const EncodableValue& value, std::ostream* os);
}  // namespace flutter

#endif  // DEVKIT_FLUTTER_DRIVER_APP_ENGINE_H_
