// SimPipeClient: one connection to a simulated device's pipe, as the torvane command and a device
// panel use it: connect (waiting for a free instance), then any number of requests, each one line
// sent and one JSON line read back, each bounded in time.
//
// The client opens the pipe for identification only (the server cannot act as the client) and
// talks to it only when the pipe is owned by the current user: a pipe of that name made by
// another account is refused, not written to.
//
// Not thread-safe: one thread uses a connection at a time. Never call it from the thread of the
// device's own controls (the app's platform thread): the pipe carries requests out on that thread,
// which would be waiting here.
#ifndef DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_SIM_PIPE_CLIENT_H_
#define DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_SIM_PIPE_CLIENT_H_

#include <windows.h>

#include <string>

namespace sim_pipe {

// How long a client waits, by default, to connect, and for an answer: longer than the pipe's own
// bound on the control's thread, so that the pipe's answer comes first.
inline constexpr DWORD kConnectTimeoutMs = 2000;
inline constexpr DWORD kRequestTimeoutMs = 10000;

// An answer line of more bytes than this is not a simulator's.
inline constexpr size_t kMaxAnswerBytes = 1024 * 1024;

class SimPipeClient {
 public:
  enum class Connected {
    kYes,
    kNoPipe,   // no process serves that name
    kFailed,   // it exists but could not be used (busy beyond the time, another user's, ...)
  };

  SimPipeClient() = default;
  ~SimPipeClient();
  SimPipeClient(const SimPipeClient&) = delete;
  SimPipeClient& operator=(const SimPipeClient&) = delete;

  // Connects to `pipe_name` (closing a connection already open), waiting up to `timeout_ms` while
  // every instance is busy. Otherwise *error says why.
  Connected Connect(const std::wstring& pipe_name, DWORD timeout_ms, std::string* error);

  // Sends `line` (one request, without a line end; a line break in it is refused before anything
  // is sent) and reads its answer, without its line end, into *answer. False with *error when no
  // answer came within `timeout_ms` or the connection broke; the connection is closed then.
  bool Request(const std::string& line, DWORD timeout_ms, std::string* answer,
               std::string* error);

  void Close();
  bool connected() const { return pipe_ != INVALID_HANDLE_VALUE; }

 private:
  // Runs one overlapped read or write to its end or the deadline; false with *error otherwise.
  bool Transfer(bool write, void* data, DWORD size, ULONGLONG deadline, DWORD* done,
                std::string* error);

  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  std::wstring name_;
  std::string received_;  // bytes read beyond the last answer's line end
};

}  // namespace sim_pipe

#endif  // DEVKIT_CASH_CHANGER_SIM_PIPE_CLIENT_SIM_PIPE_CLIENT_H_
