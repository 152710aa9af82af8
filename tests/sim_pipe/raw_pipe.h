// What the pipe's tests share: a raw client of the device's pipe that writes any bytes and reads
// answer lines (or learns that the server closed the connection), each wait bounded; and running
// client work on a thread of its own while the test's thread pumps its messages, since the pipe
// carries requests out on the thread of the device's controls.
#ifndef TORVANE_TESTS_SIM_PIPE_RAW_PIPE_H_
#define TORVANE_TESTS_SIM_PIPE_RAW_PIPE_H_

#include <windows.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace sim_pipe_test {

// Whether an answer line says the simulator carried its request out: a JSON object without
// "ok":false (a state has no "ok" at all).
bool CarriedOut(const nlohmann::json& answer);

// This process's own pipe name.
std::wstring OwnPipeName();

class RawPipe {
 public:
  enum class Read {
    kLine,     // a whole line came
    kClosed,   // the server closed the connection (or it broke)
    kNothing,  // no whole line within the time
  };

  RawPipe() = default;
  ~RawPipe();
  RawPipe(const RawPipe&) = delete;
  RawPipe& operator=(const RawPipe&) = delete;

  // Connects to `name`, waiting up to 10 s for a free instance; the system's error code otherwise.
  DWORD Open(const std::wstring& name);
  // Writes all of `bytes` (within 10 s); false when the connection broke.
  bool Write(const std::string& bytes);
  // Reads up to the next "\n" (its line without it in *line), within `timeout_ms`.
  Read ReadLine(DWORD timeout_ms, std::string* line);
  void Close();
  HANDLE handle() const { return pipe_; }

 private:
  bool Wait(OVERLAPPED* overlapped, DWORD timeout_ms, DWORD* done);

  HANDLE pipe_ = INVALID_HANDLE_VALUE;
  HANDLE event_ = nullptr;
  std::string held_;
};

// Runs `work` on a new thread while this thread dispatches its messages, then joins it. Fails the
// test when the work has not ended within a minute (and still waits for it: every wait of the
// clients is bounded).
void WhilePumping(const std::function<void()>& work);

}  // namespace sim_pipe_test

#endif  // TORVANE_TESTS_SIM_PIPE_RAW_PIPE_H_
