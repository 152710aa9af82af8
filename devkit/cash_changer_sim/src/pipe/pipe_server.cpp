// The pipe thread: its names and first instances, its loop over the instances' I/O, the hand-over
// of each request to the carrier, and its end.
#include "pipe/pipe_server.h"

#include <algorithm>
#include <utility>

#include "pipe/pipe_answers.h"
#include "sim_pipe.h"

namespace cash_changer_sim {
namespace {

// Its address names the DLL to GetModuleHandleExW.
const char kModuleAnchor = 0;

// Whether this process may serve the shared name: not when TORVANE_SIM_SHARED_PIPE is "off" (the
// test runs' processes, so that a developer's own session beside them keeps the shared name).
bool MayServeSharedName() {
  wchar_t value[8] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"TORVANE_SIM_SHARED_PIPE", value, 8);
  return !(length == 3 && ::CompareStringOrdinal(value, 3, L"off", 3, TRUE) == CSTR_EQUAL);
}

}  // namespace

std::unique_ptr<PipeServer> PipeServer::Start(Carrier carrier) {
  std::unique_ptr<PipeServer> server(new PipeServer(std::move(carrier)));
  if (!server->security_.Make()) return nullptr;
  DWORD error = 0;
  const std::wstring own = sim_pipe::PipeNameForProcess(::GetCurrentProcessId());
  std::unique_ptr<PipeInstance> first =
      PipeInstance::Make(own, 0, true, server->security_.attributes(), &error);
  if (first == nullptr || !first->Listen()) return nullptr;
  server->names_.push_back(own);
  server->instances_.push_back(std::move(first));
  if (MayServeSharedName() && server->claim_.Take(server->security_.attributes())) {
    std::unique_ptr<PipeInstance> shared = PipeInstance::Make(
        sim_pipe::kSharedPipeName, 1, true, server->security_.attributes(), &error);
    if (shared != nullptr && shared->Listen()) {
      server->names_.push_back(sim_pipe::kSharedPipeName);
      server->instances_.push_back(std::move(shared));
    } else {
      if (shared != nullptr) Retire(std::move(shared));
      server->claim_.LetGo();
    }
  }
  server->stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (server->stop_ == nullptr) return nullptr;
  if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCWSTR>(&kModuleAnchor), &server->module_)) {
    return nullptr;
  }
  server->thread_ = ::CreateThread(nullptr, 0, &PipeServer::ThreadMain, server.get(), 0, nullptr);
  if (server->thread_ == nullptr) {
    ::FreeLibrary(server->module_);
    return nullptr;
  }
  return server;
}

PipeServer::~PipeServer() {
  Stop();
  for (std::unique_ptr<PipeInstance>& instance : instances_) Retire(std::move(instance));
  if (stop_ != nullptr) ::CloseHandle(stop_);
}

void PipeServer::Stop() {
  if (thread_ == nullptr) return;
  ::SetEvent(stop_);
  // Every wait of the thread ends on the stop event, and its cancellations are bounded.
  ::WaitForSingleObject(thread_, INFINITE);
  ::CloseHandle(thread_);
  thread_ = nullptr;
}

DWORD WINAPI PipeServer::ThreadMain(void* parameter) {
  auto* server = static_cast<PipeServer*>(parameter);
  const HMODULE module = server->module_;
  server->Run();
  ::FreeLibraryAndExitThread(module, 0);
}

bool PipeServer::Stopping() const { return ::WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0; }

void PipeServer::Run() {
  std::vector<HANDLE> handles;
  while (!Stopping()) {
    EnsureListeners();
    handles.assign(1, stop_);
    for (const std::unique_ptr<PipeInstance>& instance : instances_) {
      handles.push_back(instance->event());
    }
    const DWORD woken = ::WaitForMultipleObjects(static_cast<DWORD>(handles.size()),
                                                 handles.data(), FALSE, INFINITE);
    if (woken == WAIT_OBJECT_0 || woken == WAIT_FAILED) break;
    // Every instance that is ready gets its turn, so that none waits behind a busy one.
    for (std::unique_ptr<PipeInstance>& instance : instances_) {
      if (Stopping()) break;
      if (instance->Ready() && !Step(instance.get())) Retire(std::move(instance));
    }
    instances_.erase(std::remove(instances_.begin(), instances_.end(), nullptr),
                     instances_.end());
  }
  // Connected clients see the pipe broken; then the shared name is free for another process.
  for (std::unique_ptr<PipeInstance>& instance : instances_) Retire(std::move(instance));
  instances_.clear();
  claim_.LetGo();
}

bool PipeServer::Step(PipeInstance* instance) {
  if (instance->Continue([this](const LinePiece& piece) { return Answer(piece); })) return true;
  // The client went. The instance waits for the next one, unless its name has another waiting.
  return !HasListener(instance->name_index(), instance) && instance->Relisten();
}

bool PipeServer::HasListener(size_t name_index, const PipeInstance* besides) const {
  for (const std::unique_ptr<PipeInstance>& instance : instances_) {
    if (instance != nullptr && instance.get() != besides &&
        instance->name_index() == name_index && instance->listening()) {
      return true;
    }
  }
  return false;
}

void PipeServer::EnsureListeners() {
  for (size_t name_index = 0; name_index < names_.size(); ++name_index) {
    if (instances_.size() >= sim_pipe::kMaxConnections + names_.size()) return;
    if (HasListener(name_index, nullptr)) continue;
    DWORD error = 0;
    std::unique_ptr<PipeInstance> instance =
        PipeInstance::Make(names_[name_index], name_index, false, security_.attributes(), &error);
    if (instance != nullptr && instance->Listen()) {
      instances_.push_back(std::move(instance));
    } else if (instance != nullptr) {
      Retire(std::move(instance));
    }
  }
}

void PipeServer::Retire(std::unique_ptr<PipeInstance> instance) {
  if (instance == nullptr) return;
  // The kernel may still write to an instance whose I/O did not end: it is never freed.
  if (!instance->Cancel()) instance.release();
}

std::string PipeServer::Answer(const LinePiece& piece) {
  if (piece.kind == LinePiece::Kind::kTooLong) return TooLongAnswer(piece.text);
  return carrier_(piece.text, stop_);
}

}  // namespace cash_changer_sim
