// RequestTarget and RequestRouter: where the pipe thread sends each request. A target is a
// control instance's thread (a window of it, com/request_window.h); the router keeps the live
// targets in the order their controls were made and sends each request to the oldest, so that
// requests are carried out on the thread of the device's first control still alive (in an app, its
// platform thread).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_REQUEST_ROUTER_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_REQUEST_ROUTER_H_

#include <memory>
#include <mutex>
#include <vector>

#include "pipe/pending_request.h"

namespace cash_changer_sim {

class RequestTarget {
 public:
  virtual ~RequestTarget() = default;
  // Hands the request to the target's thread; false when it cannot take it (it is closed).
  // Called on the pipe thread.
  virtual bool Post(const std::shared_ptr<PendingRequest>& request) = 0;
};

class RequestRouter {
 public:
  // Both return how many targets there are now.
  size_t Add(const std::shared_ptr<RequestTarget>& target);
  size_t Remove(const RequestTarget* target);

  // The oldest target; null when there is none.
  std::shared_ptr<RequestTarget> Current() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<RequestTarget>> targets_;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_REQUEST_ROUTER_H_
