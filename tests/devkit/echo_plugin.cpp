// A tiny plugin DLL for the engine's tests, built as a real plugin is: it links the client wrapper
// statically and imports the engine's C API from flutter_windows.dll. On its channel "echo":
//   echo                  succeeds with the arguments
//   fail                  fails with code "failed", message "as asked" and the arguments
//   drop                  destroys the result without answering
//   hold                  keeps the result unanswered
//   answerHeldFromThread  answers the held result with "late" from another thread
//   invokeBack            calls "fromPlugin" with the arguments on the app's side, no result
//   invokeFromThread      the same as "fromThread" from another thread; succeeds with its id
//   hasView               succeeds with whether the registrar has a view
//   anything else         not implemented
// When destroyed it calls "goodbye" on the app's side.
#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/plugin_registrar_windows.h>
#include <flutter/standard_method_codec.h>
#include <flutter_plugin_registrar.h>
#include <windows.h>

#include <memory>
#include <string>
#include <thread>

namespace {

using flutter::EncodableValue;

class EchoPlugin : public flutter::Plugin {
 public:
  explicit EchoPlugin(flutter::PluginRegistrarWindows* registrar)
      : registrar_(registrar),
        channel_(std::make_unique<flutter::MethodChannel<EncodableValue>>(
            registrar->messenger(), "echo", &flutter::StandardMethodCodec::GetInstance())) {
    channel_->SetMethodCallHandler([this](const flutter::MethodCall<EncodableValue>& call,
                                          std::unique_ptr<flutter::MethodResult<EncodableValue>> result) {
      HandleMethodCall(call, std::move(result));
    });
  }

  ~EchoPlugin() override { channel_->InvokeMethod("goodbye", nullptr); }

 private:
  static std::unique_ptr<EncodableValue> CopyOf(const EncodableValue* value) {
    return std::make_unique<EncodableValue>(value ? *value : EncodableValue());
  }

  void HandleMethodCall(const flutter::MethodCall<EncodableValue>& call,
                        std::unique_ptr<flutter::MethodResult<EncodableValue>> result) {
    const std::string& method = call.method_name();
    const EncodableValue arguments = call.arguments() ? *call.arguments() : EncodableValue();
    if (method == "echo") {
      result->Success(arguments);
    } else if (method == "fail") {
      result->Error("failed", "as asked", arguments);
    } else if (method == "drop") {
      result.reset();
    } else if (method == "hold") {
      held_ = std::move(result);
    } else if (method == "answerHeldFromThread") {
      std::thread answer([this] { held_->Success(EncodableValue("late")); });
      answer.join();
      held_.reset();
      result->Success();
    } else if (method == "invokeBack") {
      channel_->InvokeMethod("fromPlugin", CopyOf(call.arguments()));
      result->Success();
    } else if (method == "invokeFromThread") {
      DWORD worker_id = 0;
      std::thread worker([this, &arguments, &worker_id] {
        worker_id = ::GetCurrentThreadId();
        channel_->InvokeMethod("fromThread", CopyOf(&arguments));
      });
      worker.join();
      result->Success(EncodableValue(static_cast<int64_t>(worker_id)));
    } else if (method == "hasView") {
      result->Success(EncodableValue(registrar_->GetView() != nullptr));
    } else {
      result->NotImplemented();
    }
  }

  flutter::PluginRegistrarWindows* registrar_;
  std::unique_ptr<flutter::MethodChannel<EncodableValue>> channel_;
  std::unique_ptr<flutter::MethodResult<EncodableValue>> held_;
};

}  // namespace

extern "C" __declspec(dllexport) void EchoPluginCApiRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  flutter::PluginRegistrarWindows* wrapper =
      flutter::PluginRegistrarManager::GetInstance()->GetRegistrar<flutter::PluginRegistrarWindows>(
          registrar);
  wrapper->AddPlugin(std::make_unique<EchoPlugin>(wrapper));
}
