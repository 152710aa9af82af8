// RequestTarget and RequestRouter: where a control-surface request is carried out. A target is a
// control instance's thread (a window of it, com/request_window.h); the router keeps the live
// targets in the order their controls were made and picks, for each request, the target of a
// preferred instance (the one holding the claim: the device's events go to it) or else the
// oldest (in an app, on its platform thread).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_REQUEST_ROUTER_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_REQUEST_ROUTER_H_

#include <windows.h>

#include <memory>
#include <mutex>
#include <vector>

#include "pipe/pending_request.h"

namespace cash_changer_sim {

class RequestTarget {
 public:
  virtual ~RequestTarget() = default;
  // Hands the request to the target's thread; false when it cannot take it (it is closed, or its
  // thread is gone). Called on any thread.
  virtual bool Post(const std::shared_ptr<PendingRequest>& request) = 0;
  // The control instance whose thread it is (the device's InstanceId).
  virtual unsigned long instance() const = 0;
  // The id of that thread.
  virtual DWORD thread() const = 0;
};

class RequestRouter {
 public:
  // Both return how many targets there are now.
  size_t Add(const std::shared_ptr<RequestTarget>& target);
  size_t Remove(const RequestTarget* target);

  // The target of instance `preferred` when it has one, else the oldest; null when there is none.
  std::shared_ptr<RequestTarget> Route(unsigned long preferred) const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::shared_ptr<RequestTarget>> targets_;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_REQUEST_ROUTER_H_
