// Routing a request to its thread, handing it over and waiting for it.
#include "com/request_carrier.h"

#include <memory>
#include <string>

#include "com/module.h"
#include "com/pipe_service.h"
#include "pipe/pending_request.h"
#include "pipe/pipe_answers.h"
#include "sim_pipe.h"

namespace cash_changer_sim {
namespace {

// A target that cannot take the request is being released: the request goes where requests go
// then, a few times at most.
constexpr int kRouteAttempts = 4;

SurfaceAnswer Unanswered(std::string_view line, const std::string& why) {
  return SurfaceAnswer{1, UnansweredAnswer(line, why)};
}

SurfaceAnswer CarryHere(std::string_view line) {
  try {
    return HandleRequest(TheDevice(), line);
  } catch (...) {
    return SurfaceAnswer{1, R"({"sim":"","ok":false,"error":"the simulator failed to answer"})"};
  }
}

SurfaceAnswer Awaited(PendingRequest& request, std::string_view line, HANDLE stop) {
  if (std::optional<PendingAnswer> answer = request.Await(sim_pipe::kAnswerTimeoutMs, stop)) {
    return SurfaceAnswer{answer->status, std::move(answer->json)};
  }
  if (stop != nullptr && ::WaitForSingleObject(stop, 0) == WAIT_OBJECT_0) {
    return Unanswered(line, "the simulator is stopping");
  }
  return Unanswered(line, "the control's thread did not take it within " +
                              std::to_string(sim_pipe::kAnswerTimeoutMs) +
                              " ms (it is busy, for example in a long delay, or gone)");
}

}  // namespace

SurfaceAnswer CarryRequest(std::string_view line, HANDLE stop, bool here_without_control) {
  std::shared_ptr<RequestTarget> target = RouteRequest();
  for (int attempt = 0; target != nullptr && attempt < kRouteAttempts; ++attempt) {
    if (target->thread() == ::GetCurrentThreadId()) return CarryHere(line);
    auto request = std::make_shared<PendingRequest>(std::string(line));
    if (target->Post(request)) return Awaited(*request, line, stop);
    std::shared_ptr<RequestTarget> next = RouteRequest();
    if (next == target) break;
    target = std::move(next);
  }
  if (target != nullptr) return Unanswered(line, "the control's thread takes no more requests");
  if (here_without_control) return CarryHere(line);
  return Unanswered(line, "no control of the device is alive to carry it out");
}

}  // namespace cash_changer_sim
