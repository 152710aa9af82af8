// What became of one request to the simulator over its pipe: its answer line, or why there is
// none.
#ifndef DEVKIT_PANEL_PIPE_REPLY_H_
#define DEVKIT_PANEL_PIPE_REPLY_H_

#include <string>

namespace torvane_panel {

struct PipeReply {
  enum class Outcome {
    kAnswered,  // `answer` holds the line that came back, without its line end
    kNoPipe,    // no such pipe: no simulator runs under that name
    kFailed,    // the connection failed, broke or timed out before a whole answer (`error`)
  };
  Outcome outcome = Outcome::kFailed;
  std::string answer;
  std::string error;
};

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_PIPE_REPLY_H_
