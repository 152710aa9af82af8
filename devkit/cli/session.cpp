// Starting the engine, the device and the plugin; calls, sim actions, pumping and events.
#include "session.h"

#include <utility>

#include "devkit_support/hresult_text.h"
#include "dll_functions.h"
#include "message_text.h"
#include "module_path.h"

namespace torvane_cli {
namespace {

constexpr char kChannel[] = "torvane";
constexpr char kRegisterFunction[] = "TorvanePluginCApiRegisterWithRegistrar";

}  // namespace

std::unique_ptr<Session> Session::Start(DeviceMode device, bool worker_events,
                                        std::string* error) {
  std::unique_ptr<Session> session(new Session());
  session->device_ = device;

  if (!LoadEngineApi(BesideProgram(L"flutter_windows.dll"), &session->engine_api_, error)) {
    return nullptr;
  }
  if (device == DeviceMode::kSimulator &&
      !LoadSimulatorApi(BesideProgram(L"cash_changer_sim.dll"), &session->simulator_, error)) {
    *error += " (run with --no-device or --installed to go without it)";
    return nullptr;
  }
  // The plugin is loaded here once to tell a missing DLL from one without the registration
  // function; the engine's own load below finds it loaded.
  const std::wstring plugin_path = BesideProgram(L"torvane_plugin.dll");
  std::string load_error;
  HMODULE plugin = LoadDll(plugin_path, &load_error);
  if (plugin == nullptr) {
    *error = "cannot load the plugin " + load_error;
    return nullptr;
  }
  if (::GetProcAddress(plugin, kRegisterFunction) == nullptr) {
    *error = sim_pipe::Utf8Text(plugin_path) + " is not the plugin: it lacks " + kRegisterFunction;
    return nullptr;
  }

  const EngineApi& api = session->engine_api_;
  session->engine_ = api.create();
  if (session->engine_ == nullptr) {
    *error = "the engine could not be created";
    return nullptr;
  }
  if (device == DeviceMode::kSimulator) {
    HRESULT hr = session->simulator_.activate(worker_events ? CASH_CHANGER_SIM_WORKER_EVENTS : 0);
    if (FAILED(hr)) {
      *error = "the simulator could not be activated: " + devkit_support::HresultText(hr);
      return nullptr;
    }
    session->simulator_active_ = true;
  } else if (device == DeviceMode::kNone) {
    const std::wstring refusing_path = BesideProgram(kNoDeviceDll);
    HRESULT hr = session->refused_.Activate(refusing_path);
    if (FAILED(hr)) {
      *error = "the control's refusing class could not be activated for --no-device from " +
               sim_pipe::Utf8Text(refusing_path) + ": " + devkit_support::HresultText(hr);
      return nullptr;
    }
  }
  if (api.load_plugin(session->engine_, plugin_path.c_str(), kRegisterFunction) == nullptr) {
    *error = "the engine could not register the plugin " + sim_pipe::Utf8Text(plugin_path);
    return nullptr;
  }
  return session;
}

Session::~Session() {
  if (engine_ != nullptr) engine_api_.destroy_registrar(engine_);
  if (simulator_active_) simulator_.deactivate();
  simulator_active_ = false;
  refused_.Deactivate();
  if (engine_ != nullptr) engine_api_.destroy(engine_);
  engine_ = nullptr;
}

Reply Session::Call(const std::string& method, const flutter::EncodableValue* arguments) {
  const std::vector<uint8_t> message = engine_driver::EncodeCall(method, arguments);
  const int64_t id =
      engine_api_.send_message(engine_, kChannel, message.data(), message.size());
  if (id < 0) return Reply();
  // The handler has returned; a reply that the plugin sends later (from its own thread, or after
  // a call queued ahead of this one) comes through the platform thread's loop.
  const ULONGLONG deadline = ::GetTickCount64() + kReplyWait;
  Reply reply;
  for (;;) {
    if (TakeReply(id, &reply)) return reply;
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline || registrar_gone()) return Reply();
    if (engine_api_.pump_messages() == 0) {
      ::MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
  }
}

int64_t Session::Post(const std::string& method, const flutter::EncodableValue* arguments) {
  const std::vector<uint8_t> message = engine_driver::EncodeCall(method, arguments);
  return engine_api_.post_message(engine_, kChannel, message.data(), message.size());
}

bool Session::TakeReply(int64_t id, Reply* reply) {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  if (!engine_api_.get_reply(engine_, id, &bytes, &size)) return false;
  *reply = engine_driver::DecodeReply(bytes, size);
  engine_api_.release_reply(engine_, id);
  return true;
}

bool Session::registrar_gone() const { return engine_api_.get_registrar(engine_) == nullptr; }

bool Session::UseDeviceThread(std::string* error) {
  flutter::EncodableMap arguments;
  arguments[flutter::EncodableValue("enabled")] = flutter::EncodableValue(true);
  const flutter::EncodableValue value(arguments);
  const Reply reply = Call("useDeviceThread", &value);
  if (reply.kind == Reply::Kind::kSuccess && reply.value.IsNull()) return true;
  std::string why;
  switch (reply.kind) {
    case Reply::Kind::kError:
      why = "the error \"" + reply.error_code + "\"";
      break;
    case Reply::Kind::kNotImplemented:
      why = "not implemented (a plugin without it?)";
      break;
    case Reply::Kind::kNoReply:
      why = "no reply";
      break;
    default:
      why = "an unexpected reply";
      break;
  }
  *error = "--device-thread: useDeviceThread answered " + why;
  return false;
}

// Needs a session started with the simulator, since the request function is loaded only then.
// Status 0 means done; the text is kept for other statuses too, as it carries the reason for a
// refusal.
SimAnswer Session::Sim(const std::string& request) {
  SimAnswer answer;
  char* text = nullptr;
  int status = simulator_.request(request.c_str(), &text);
  answer.done = status == 0;
  if (text != nullptr) {
    answer.json = text;
    // The text is copied first and then released through the simulator's own function, because
    // memory allocated in one DLL must not be freed by another module's heap.
    simulator_.free(text);
  }
  return answer;
}

void Session::Pump() {
  // Bounded, in case something keeps posting to itself.
  for (int round = 0; round < 1000; ++round) {
    // A round that handled no messages ends the pumping; messages left after the last round wait
    // for the next call.
    if (engine_api_.pump_messages() == 0) return;
  }
}

void Session::WaitForMessages(DWORD milliseconds, HANDLE wake) {
  ::MsgWaitForMultipleObjectsEx(wake != nullptr ? 1 : 0, wake != nullptr ? &wake : nullptr,
                                milliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
}

std::vector<Event> Session::TakeEvents() {
  std::vector<Event> events;
  size_t count = engine_api_.sent_message_count(engine_);
  for (; events_seen_ < count; ++events_seen_) {
    const char* channel = nullptr;
    const uint8_t* message = nullptr;
    size_t size = 0;
    DWORD thread = 0;
    if (!engine_api_.get_sent_message(engine_, events_seen_, &channel, &message, &size, &thread)) {
      break;
    }
    Event event;
    event.channel = channel ? channel : "";
    event.thread_id = thread;
    engine_driver::DecodeSentCall(message, size, &event);
    events.push_back(std::move(event));
  }
  return events;
}

}  // namespace torvane_cli
