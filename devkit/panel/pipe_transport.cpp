// Connecting on demand and mapping the client's outcomes to the panel's replies.
#include "pipe_transport.h"

namespace torvane_panel {

PipeReply PipeTransport::Request(const std::string& line) {
  PipeReply reply;
  // Asked anew for each request, so a panel opened before its simulator connects at the first
  // request that finds the pipe.
  if (!client_.connected()) {
    const sim_pipe::SimPipeClient::Connected connected =
        client_.Connect(pipe_name_, sim_pipe::kConnectTimeoutMs, &reply.error);
    if (connected == sim_pipe::SimPipeClient::Connected::kNoPipe) {
      reply.outcome = PipeReply::Outcome::kNoPipe;
      return reply;
    }
    if (connected != sim_pipe::SimPipeClient::Connected::kYes) {
      reply.outcome = PipeReply::Outcome::kFailed;
      return reply;
    }
  }
  // A failed exchange is reported and not sent again, since the line may already have reached the
  // simulator and an action could then happen twice.
  if (client_.Request(line, sim_pipe::kRequestTimeoutMs, &reply.answer, &reply.error)) {
    reply.outcome = PipeReply::Outcome::kAnswered;
  } else {
    reply.outcome = PipeReply::Outcome::kFailed;
    // A partial text must not pass for an answer line.
    reply.answer.clear();
  }
  return reply;
}

}  // namespace torvane_panel
