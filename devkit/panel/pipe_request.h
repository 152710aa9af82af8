// One request to a simulator over its named pipe: connect, write one line, read one line back,
// disconnect, all within a time limit, so that a simulator that does not answer costs its caller
// at most that long.
#ifndef DEVKIT_PANEL_PIPE_REQUEST_H_
#define DEVKIT_PANEL_PIPE_REQUEST_H_

#include <windows.h>

#include <string>

namespace torvane_panel {

struct PipeReply {
  enum class Outcome {
    kAnswered,  // `answer` holds the line that came back, without its line end
    kNoPipe,    // no such pipe: no simulator runs under that name
    kTimedOut,  // the simulator did not take the request or answer it in time
    kFailed,    // the connection failed or broke before a whole answer (`error`)
  };
  Outcome outcome = Outcome::kFailed;
  std::string answer;
  DWORD error = 0;
};

// The longest answer taken; a longer one is a failure (the simulator's answers are far shorter).
inline constexpr size_t kMaxAnswerBytes = 1 << 20;

// Sends `line` (without a line end; one is added) to the pipe `pipe_name` and reads the answer, up
// to its line end or the end of the connection. The time limit covers waiting for a free pipe
// instance, writing and reading.
PipeReply RequestOverPipe(const std::wstring& pipe_name, const std::string& line,
                          DWORD timeout_ms);

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_PIPE_REQUEST_H_
