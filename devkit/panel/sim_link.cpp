// The link's worker: takes the next request, carries it out without the lock, puts the exchange
// with the answered ones and wakes the window when they turn non-empty.
#include "sim_link.h"

#include <utility>

namespace torvane_panel {

SimLink::SimLink(SimTransport transport, HWND window, UINT wake_message)
    : transport_(std::move(transport)), window_(window), wake_message_(wake_message) {
  // Started in the body, when the mutex, the queue and the other members that Work uses are
  // already built.
  worker_ = std::thread([this] { Work(); });
}

SimLink::~SimLink() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    queued_.clear();
  }
  wake_worker_.notify_all();
  // Must finish before the members go, since Work uses them until it returns. It can last as long
  // as the transport call under way.
  worker_.join();
}

void SimLink::Send(SimRequest request) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queued_.push_back(std::move(request));
  }
  wake_worker_.notify_all();
}

std::vector<SimExchange> SimLink::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<SimExchange> taken;
  taken.swap(answered_);
  return taken;
}

size_t SimLink::Pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // The request being carried out is in neither container, so the flag counts it. Work changes all
  // three under the lock, so no request is missed or counted twice between stages.
  return queued_.size() + (carrying_out_ ? 1 : 0) + answered_.size();
}

void SimLink::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_worker_.wait(lock, [this] { return stopping_ || !queued_.empty(); });
    if (stopping_) return;
    SimExchange exchange;
    exchange.request = std::move(queued_.front());
    queued_.pop_front();
    carrying_out_ = true;
    // Released for the transport call, so that Send, Take and Pending do not wait for the
    // simulator.
    lock.unlock();
    exchange.reply = transport_(exchange.request.line);
    lock.lock();
    carrying_out_ = false;
    const bool first = answered_.empty();
    answered_.push_back(std::move(exchange));
    // Take empties the whole list, so one message covers every answer added until then, and the
    // next answer after it posts again. Posting does not wait for the window to handle the
    // message.
    if (first) ::PostMessageW(window_, wake_message_, 0, 0);
  }
}

}  // namespace torvane_panel
