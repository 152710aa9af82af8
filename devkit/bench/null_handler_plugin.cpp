// A plugin that does nothing but answer, for the benchmark's floor: the engine and the standard
// codec alone, in the same engine as torvane. It is built as torvane is (the client wrapper linked
// in, the engine's C API imported) and listens on the channel "null_handler":
//   remember {"method": NAME, "reply": VALUE}   from now on NAME is answered with VALUE; answers null
//   remember {"method": NAME, "error": CODE, "message": TEXT, "details": VALUE}
//                                               from now on NAME is answered with that error
//                                               (details left out: none); answers null
//   remember {"method": NAME, "notImplemented": true}
//                                               from now on NAME is answered as not implemented
//   emit {"count": N, "method": NAME, "argument": VALUE}
//                                               sends NAME(VALUE) to the app N times, as a plugin
//                                               sends an event; answers null
//   anything else                               answered at once with what was remembered for it
//                                               (null when nothing was)
// The benchmark gives it the very reply torvane gave for each method (success, error or not
// implemented), so both encode the same.
#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/plugin_registrar_windows.h>
#include <flutter/standard_method_codec.h>
#include <flutter_plugin_registrar.h>
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace {

using flutter::EncodableMap;
using flutter::EncodableValue;

const EncodableValue* Field(const EncodableValue* arguments, const char* key) {
  const auto* map = arguments != nullptr ? std::get_if<EncodableMap>(arguments) : nullptr;
  if (map == nullptr) return nullptr;
  const auto found = map->find(EncodableValue(key));
  return found != map->end() ? &found->second : nullptr;
}

// A reply to give: a success with its value, an error, or not implemented.
struct Reply {
  enum class Kind { kSuccess, kError, kNotImplemented };
  Kind kind = Kind::kSuccess;
  EncodableValue value;  // the success's value, or the error's details
  bool has_details = false;
  std::string code;
  std::string message;
};

const std::string* Text(const EncodableValue* value) {
  return value != nullptr ? std::get_if<std::string>(value) : nullptr;
}

class NullHandlerPlugin : public flutter::Plugin {
 public:
  explicit NullHandlerPlugin(flutter::PluginRegistrarWindows* registrar)
      : channel_(std::make_unique<flutter::MethodChannel<EncodableValue>>(
            registrar->messenger(), "null_handler", &flutter::StandardMethodCodec::GetInstance())) {
    channel_->SetMethodCallHandler(
        [this](const flutter::MethodCall<EncodableValue>& call,
               std::unique_ptr<flutter::MethodResult<EncodableValue>> result) {
          Handle(call, std::move(result));
        });
  }

 private:
  void Handle(const flutter::MethodCall<EncodableValue>& call,
              std::unique_ptr<flutter::MethodResult<EncodableValue>> result) {
    const std::string& method = call.method_name();
    if (method == "remember") {
      Remember(call.arguments());
      result->Success();
      return;
    }
    if (method == "emit") {
      const auto* count = Field(call.arguments(), "count");
      const auto* name = Field(call.arguments(), "method");
      const auto* argument = Field(call.arguments(), "argument");
      const int32_t* times = count != nullptr ? std::get_if<int32_t>(count) : nullptr;
      const std::string* event = Text(name);
      if (times != nullptr && event != nullptr && argument != nullptr) {
        for (int32_t i = 0; i < *times; ++i) {
          channel_->InvokeMethod(*event, std::make_unique<EncodableValue>(*argument));
        }
      }
      result->Success();
      return;
    }
    const auto found = replies_.find(method);
    if (found == replies_.end()) {
      result->Success();
      return;
    }
    const Reply& reply = found->second;
    switch (reply.kind) {
      case Reply::Kind::kSuccess:
        result->Success(reply.value);
        return;
      case Reply::Kind::kError:
        if (reply.has_details) {
          result->Error(reply.code, reply.message, reply.value);
        } else {
          result->Error(reply.code, reply.message);
        }
        return;
      case Reply::Kind::kNotImplemented:
        result->NotImplemented();
        return;
    }
  }

  void Remember(const EncodableValue* arguments) {
    const std::string* name = Text(Field(arguments, "method"));
    if (name == nullptr) return;
    Reply reply;
    if (const auto* value = Field(arguments, "reply")) {
      reply.value = *value;
    } else if (const std::string* code = Text(Field(arguments, "error"))) {
      reply.kind = Reply::Kind::kError;
      reply.code = *code;
      if (const std::string* message = Text(Field(arguments, "message"))) reply.message = *message;
      if (const auto* details = Field(arguments, "details")) {
        reply.value = *details;
        reply.has_details = true;
      }
    } else if (Field(arguments, "notImplemented") != nullptr) {
      reply.kind = Reply::Kind::kNotImplemented;
    } else {
      return;
    }
    replies_[*name] = std::move(reply);
  }

  std::unique_ptr<flutter::MethodChannel<EncodableValue>> channel_;
  std::map<std::string, Reply> replies_;
};

}  // namespace

extern "C" __declspec(dllexport) void NullHandlerPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  auto* windows_registrar =
      flutter::PluginRegistrarManager::GetInstance()->GetRegistrar<flutter::PluginRegistrarWindows>(
          registrar);
  auto plugin = std::make_unique<NullHandlerPlugin>(windows_registrar);
  windows_registrar->AddPlugin(std::move(plugin));
}
