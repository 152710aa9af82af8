// PipeServer: the device's named pipe and the thread that serves it. It serves
// \\.\pipe\torvane-sim-<pid>, and \\.\pipe\torvane-sim too when it took that name's claim
// (shared_name_claim.h), with the current user's descriptor (pipe_security.h) and local clients
// only. Each request line is handed to the carrier, which carries it out on the thread of the
// control it concerns and waits for it up to sim_pipe::kAnswerTimeoutMs
// (com/request_carrier.h); its answer, or the pipe's own refusal, goes back as one line. Up to sim_pipe::kMaxConnections clients are connected at once, each with any number
// of requests one after the other; every name always has an instance waiting for the next client
// while there is room.
//
// One thread, overlapped I/O on every instance: Stop sets the stop event, every wait of the thread
// ends, its I/O is cancelled and its instances closed (a connected client sees the pipe broken),
// and the thread is joined. The thread holds a reference on the DLL until its last instruction.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_SERVER_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_SERVER_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pipe/line_splitter.h"
#include "pipe/pipe_instance.h"
#include "pipe/pipe_security.h"
#include "pipe/shared_name_claim.h"

namespace cash_changer_sim {

class PipeServer {
 public:
  // The answer to one request line, carried out elsewhere; the wait for it ends when `stop` is
  // set. Called on the pipe thread.
  using Carrier = std::function<std::string(const std::string& line, HANDLE stop)>;

  // Makes the first instance of each name, then starts the thread. Null when the process's own
  // name cannot be served (the device then works without its pipe).
  static std::unique_ptr<PipeServer> Start(Carrier carrier);

  // Stop, if it was not called.
  ~PipeServer();
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // Ends the thread and joins it. Never called inside DllMain, nor on the pipe thread.
  void Stop();

  bool serves_shared_name() const { return names_.size() > 1; }

 private:
  explicit PipeServer(Carrier carrier) : carrier_(std::move(carrier)) {}

  static DWORD WINAPI ThreadMain(void* parameter);
  void Run();
  // The answer to one piece of a connection's input.
  std::string Answer(const LinePiece& piece);
  // Carries an instance on whose I/O has ended; false when it is to be retired.
  bool Step(PipeInstance* instance);
  // Every name gets an instance waiting for a client, while there is room.
  void EnsureListeners();
  bool HasListener(size_t name_index, const PipeInstance* besides) const;
  // Closes the instance, or, when its I/O would not end, leaves it allocated for good.
  static void Retire(std::unique_ptr<PipeInstance> instance);
  bool Stopping() const;

  const Carrier carrier_;
  PipeSecurity security_;
  SharedNameClaim claim_;
  std::vector<std::wstring> names_;  // [0] the process's own, [1] the shared one when served
  std::vector<std::unique_ptr<PipeInstance>> instances_;  // the pipe thread's only
  HANDLE stop_ = nullptr;
  HANDLE thread_ = nullptr;
  HMODULE module_ = nullptr;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_SERVER_H_
