// The panel's requests over the simulator's pipe: one connection kept open between requests and
// made again when it is missing or broke, so that a simulator started after the panel, or
// restarted, is found by the next request.
#ifndef DEVKIT_PANEL_PIPE_TRANSPORT_H_
#define DEVKIT_PANEL_PIPE_TRANSPORT_H_

#include <string>

#include "pipe_reply.h"
#include "sim_pipe_client.h"

namespace torvane_panel {

class PipeTransport {
 public:
  explicit PipeTransport(std::wstring pipe_name) : pipe_name_(std::move(pipe_name)) {}

  // Sends `line` and reads its answer, connecting first when not connected. Used by one thread.
  PipeReply Request(const std::string& line);

 private:
  std::wstring pipe_name_;
  sim_pipe::SimPipeClient client_;
};

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_PIPE_TRANSPORT_H_
