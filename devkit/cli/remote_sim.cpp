// One action sent over a simulator's pipe, or the list of the running simulators.
#include "remote_sim.h"

#include <nlohmann/json.hpp>

#include "message_text.h"
#include "module_path.h"
#include "simulator_api.h"
#include "sim_pipe.h"
#include "sim_pipe_client.h"
#include "sim_pipe_list.h"

namespace torvane_cli {
namespace {

// Gives an empty string for an empty or blank request, which RunRemoteSim refuses. For "insert
// 2000:1" after two blanks, start is 2 and end is 8, so six characters are taken.
std::string FirstWord(const std::string& request) {
  const size_t start = request.find_first_not_of(" \t");
  if (start == std::string::npos) return std::string();
  const size_t end = request.find_first_of(" \t", start);
  return request.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

int List(Output* output, std::string* error) {
  const std::vector<sim_pipe::RunningSimulator> found =
      sim_pipe::ListRunningSimulators(sim_pipe::kConnectTimeoutMs);
  for (const sim_pipe::RunningSimulator& simulator : found) {
    ListedSimulator listed;
    listed.process_id = simulator.process_id;
    listed.executable = sim_pipe::Utf8Text(simulator.executable);
    listed.shared = simulator.shared;
    listed.answered = simulator.answered;
    listed.state_json = simulator.state;
    listed.error = simulator.error;
    output->Listed(listed);
  }
  // Simulators that did not answer are listed too and still count as success; only an empty list
  // fails.
  if (found.empty()) {
    *error = "no simulator is running (none of the processes serves its pipe)";
    return kRemoteNoAnswer;
  }
  return kRemoteCarriedOut;
}

// `torvane sim help`: the actions, from the simulator DLL beside the program (its grammar needs
// no device), so that they can be read before anything runs. False when there is no such DLL.
bool LocalHelp(Output* output) {
  SimulatorApi simulator;
  std::string error;
  // The load error is dropped: on false the caller goes on to ask a running simulator.
  if (!LoadSimulatorApi(BesideProgram(L"cash_changer_sim.dll"), &simulator, &error)) return false;
  char* text = nullptr;
  simulator.request("help", &text);
  if (text == nullptr) return false;
  // Copied first, because the text is handed back to the DLL's own free before it is used.
  const std::string json = text;
  simulator.free(text);
  output->Help({"torvane sim ACTION ... [--pid N] [--json]: the actions, the words of a session's "
                "sim line"},
               json);
  return true;
}

}  // namespace

// A refusal is printed through output as an answer and returns kRemoteRefused; error is for the
// cases that return kRemoteNoAnswer.
int RunRemoteSim(const RemoteSim& remote, Output* output, std::string* error) {
  if (remote.list) return List(output, error);
  const std::string action = FirstWord(remote.request);
  SimAnswer answer;
  if (action.empty()) {
    // An answer of the simulator's form, made here: there is nothing to ask it.
    nlohmann::json refusal = nlohmann::json::object();
    refusal["sim"] = "";
    refusal["ok"] = false;
    refusal["error"] = "expected an action after sim; `torvane sim help` lists the actions";
    answer.json = refusal.dump();
    output->Sim(remote.request, action, answer);
    return kRemoteRefused;
  }
  // Only the word help alone is served locally, whatever process was named; help with more words
  // goes over the pipe.
  if (remote.request == "help" && LocalHelp(output)) return kRemoteCarriedOut;
  const std::wstring name = remote.process_id == 0
                                ? std::wstring(sim_pipe::kSharedPipeName)
                                : sim_pipe::PipeNameForProcess(remote.process_id);
  sim_pipe::SimPipeClient client;
  const sim_pipe::SimPipeClient::Connected connected =
      client.Connect(name, sim_pipe::kConnectTimeoutMs, error);
  if (connected != sim_pipe::SimPipeClient::Connected::kYes) {
    // The hint is appended to the text in error, and only when there is no pipe; other connection
    // failures get no hint.
    if (connected == sim_pipe::SimPipeClient::Connected::kNoPipe) {
      *error += remote.process_id == 0
                    ? " (is an app or a torvane session with the simulator running? "
                      "torvane sim list shows the running ones)"
                    : " (process " + std::to_string(remote.process_id) +
                          " runs no simulator; torvane sim list shows the running ones)";
    }
    return kRemoteNoAnswer;
  }
  // Checked after connecting, so a request with a line break returns kRemoteNoAnswer when the
  // connection fails and kRemoteRefused when it succeeds.
  if (remote.request.find_first_of("\r\n") != std::string::npos) {
    nlohmann::json refusal = nlohmann::json::object();
    refusal["sim"] = action;
    refusal["ok"] = false;
    refusal["error"] = "expected one line; the action's words hold a line break";
    // A plain dump would throw if the action held bytes that are not UTF-8; replace substitutes
    // them.
    answer.json = refusal.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    output->Sim(remote.request, action, answer);
    return kRemoteRefused;
  }
  if (!client.Request(remote.request, sim_pipe::kRequestTimeoutMs, &answer.json, error)) {
    return kRemoteNoAnswer;
  }
  // With exceptions off, malformed text gives a discarded value, which is not an object and so
  // ends as kRemoteRefused.
  const nlohmann::json parsed = nlohmann::json::parse(answer.json, nullptr, false);
  const bool is_object = parsed.is_object();
  const auto ok = is_object ? parsed.find("ok") : parsed.end();
  // A missing ok counts as done, and so does any value but the boolean false.
  answer.done = is_object && (ok == parsed.end() || *ok != false);
  output->Sim(remote.request, action, answer);
  if (answer.done) return kRemoteCarriedOut;
  // The pipe's own answer that the device never saw the request: no simulator carried it.
  const auto unanswered = is_object ? parsed.find("unanswered") : parsed.end();
  // For an answer that is not an object both sides are end, so nothing is dereferenced. An answer
  // with ok false and unanswered true returns kRemoteNoAnswer; with ok false alone it returns
  // kRemoteRefused.
  if (unanswered != parsed.end() && *unanswered == true) {
    *error = "the simulator did not take the request (see its answer)";
    return kRemoteNoAnswer;
  }
  return kRemoteRefused;
}

}  // namespace torvane_cli
