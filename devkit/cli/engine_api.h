// The driver API of our flutter_windows.dll (engine_driver.h), loaded at run time: the engine
// and its registrar, loading a plugin, sending method calls and reading replies, the messages the
// plugin sent, pumping the platform thread.
#ifndef DEVKIT_CLI_ENGINE_API_H_
#define DEVKIT_CLI_ENGINE_API_H_

#include <engine_driver.h>

#include <string>

namespace torvane_cli {

struct EngineApi {
  HMODULE module = nullptr;
  decltype(&EngineDriverCreate) create = nullptr;
  decltype(&EngineDriverDestroy) destroy = nullptr;
  decltype(&EngineDriverDestroyRegistrar) destroy_registrar = nullptr;
  decltype(&EngineDriverLoadPlugin) load_plugin = nullptr;
  decltype(&EngineDriverSendMessage) send_message = nullptr;
  decltype(&EngineDriverPostMessage) post_message = nullptr;
  decltype(&EngineDriverGetRegistrar) get_registrar = nullptr;
  decltype(&EngineDriverGetReply) get_reply = nullptr;
  decltype(&EngineDriverReleaseReply) release_reply = nullptr;
  decltype(&EngineDriverSentMessageCount) sent_message_count = nullptr;
  decltype(&EngineDriverGetSentMessage) get_sent_message = nullptr;
  decltype(&EngineDriverPumpMessages) pump_messages = nullptr;
};

// Loads the engine at `path` and finds every driver function. False with *error when the DLL
// cannot be loaded or is not our engine (a Flutter SDK's flutter_windows.dll has no driver API).
// The DLL stays loaded for the life of the process.
bool LoadEngineApi(const std::wstring& path, EngineApi* api, std::string* error);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_ENGINE_API_H_
