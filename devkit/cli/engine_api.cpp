// Finding the engine driver's functions in flutter_windows.dll.
#include "engine_api.h"

#include "dll_functions.h"
#include "message_text.h"

namespace torvane_cli {

bool LoadEngineApi(const std::wstring& path, EngineApi* api, std::string* error) {
  std::string load_error;
  HMODULE module = LoadDll(path, &load_error);
  if (module == nullptr) {
    *error = "cannot load the engine " + load_error;
    return false;
  }
  EngineApi found;
  found.module = module;
  std::string missing;
  FindFunction(module, "EngineDriverCreate", &found.create, &missing);
  FindFunction(module, "EngineDriverDestroy", &found.destroy, &missing);
  FindFunction(module, "EngineDriverDestroyRegistrar", &found.destroy_registrar, &missing);
  FindFunction(module, "EngineDriverLoadPlugin", &found.load_plugin, &missing);
  FindFunction(module, "EngineDriverSendMessage", &found.send_message, &missing);
  FindFunction(module, "EngineDriverPostMessage", &found.post_message, &missing);
  FindFunction(module, "EngineDriverGetRegistrar", &found.get_registrar, &missing);
  FindFunction(module, "EngineDriverGetReply", &found.get_reply, &missing);
  FindFunction(module, "EngineDriverReleaseReply", &found.release_reply, &missing);
  FindFunction(module, "EngineDriverSentMessageCount", &found.sent_message_count, &missing);
  FindFunction(module, "EngineDriverGetSentMessage", &found.get_sent_message, &missing);
  FindFunction(module, "EngineDriverPumpMessages", &found.pump_messages, &missing);
  if (!missing.empty()) {
    *error = sim_pipe::Utf8Text(path) + " is not torvane's engine stand-in: it lacks " + missing +
             " (is it a Flutter app's own flutter_windows.dll?)";
    return false;
  }
  *api = found;
  return true;
}

}  // namespace torvane_cli
