// A plugin DLL built beside the leak check, as real plugins are (the client wrapper linked in, the
// engine's C API imported from flutter_windows.dll), that leaks 100 bytes on every call: its
// channel "leak" answers each call with success and keeps nothing of the 100 bytes it allocated
// for it. The leak check runs it beside the torvane plugin to show that it reports a leak of that
// size.
#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/plugin_registrar_windows.h>
#include <flutter/standard_method_codec.h>
#include <flutter_plugin_registrar.h>

#include <cstring>
#include <memory>

namespace {

using flutter::EncodableValue;

constexpr size_t kLeakedBytes = 100;

// The last block, so that the compiler cannot leave the allocation out; each call overwrites it.
char* volatile last_leaked = nullptr;

class LeakyPlugin : public flutter::Plugin {
 public:
  explicit LeakyPlugin(flutter::PluginRegistrarWindows* registrar)
      : channel_(std::make_unique<flutter::MethodChannel<EncodableValue>>(
            registrar->messenger(), "leak", &flutter::StandardMethodCodec::GetInstance())) {
    channel_->SetMethodCallHandler(
        [](const flutter::MethodCall<EncodableValue>&,
           std::unique_ptr<flutter::MethodResult<EncodableValue>> result) {
          char* block = new char[kLeakedBytes];
          std::memset(block, 0x6c, kLeakedBytes);
          last_leaked = block;
          result->Success();
        });
  }

 private:
  std::unique_ptr<flutter::MethodChannel<EncodableValue>> channel_;
};

}  // namespace

extern "C" __declspec(dllexport) void LeakyPluginRegisterWithRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  flutter::PluginRegistrarWindows* wrapper =
      flutter::PluginRegistrarManager::GetInstance()->GetRegistrar<flutter::PluginRegistrarWindows>(
          registrar);
  wrapper->AddPlugin(std::make_unique<LeakyPlugin>(wrapper));
}
