// The panel's link to its simulator: requests carried out one after the other on a worker thread
// of the link, so that a simulator that is slow or gone never blocks the window. The window is
// woken by one posted message when answers are ready, and takes them on its own thread.
#ifndef DEVKIT_PANEL_SIM_LINK_H_
#define DEVKIT_PANEL_SIM_LINK_H_

#include <windows.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pipe_reply.h"

namespace torvane_panel {

struct SimRequest {
  enum class Kind {
    kAction,   // something the person at the panel did; its answer is shown
    kRefresh,  // "state", to show the money and the states
  };
  Kind kind = Kind::kRefresh;
  std::string line;
};

struct SimExchange {
  SimRequest request;
  PipeReply reply;
};

// How a request is carried out: PipeTransport in the program, something else in a test.
using SimTransport = std::function<PipeReply(const std::string& line)>;

class SimLink {
 public:
  // Starts the worker. `wake_message` is posted to `window` each time answers become ready while
  // none were waiting to be taken.
  SimLink(SimTransport transport, HWND window, UINT wake_message);
  // Stops the worker once the request it is carrying out (if any) is done; queued requests are
  // dropped.
  ~SimLink();
  SimLink(const SimLink&) = delete;
  SimLink& operator=(const SimLink&) = delete;

  void Send(SimRequest request);
  // The answered requests, in the order they were sent; the link forgets them.
  std::vector<SimExchange> Take();
  // Requests sent whose answers have not been taken yet.
  size_t Pending() const;

 private:
  void Work();

  SimTransport transport_;
  HWND window_;
  UINT wake_message_;
  mutable std::mutex mutex_;
  std::condition_variable wake_worker_;
  std::deque<SimRequest> queued_;
  bool carrying_out_ = false;
  std::vector<SimExchange> answered_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace torvane_panel

#endif  // DEVKIT_PANEL_SIM_LINK_H_
