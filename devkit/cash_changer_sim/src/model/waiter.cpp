// The blocking waiter.
#include "model/waiter.h"

#include <chrono>

namespace cash_changer_sim {

Waiter::End BlockingWaiter::Wait(long milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto woken = [this] { return wake_; };
  if (milliseconds == kForever) {
    woken_.wait(lock, woken);
  } else if (!woken_.wait_for(lock, std::chrono::milliseconds(milliseconds), woken)) {
    return End::kTimedOut;
  }
  wake_ = false;
  return End::kWoken;
}

void BlockingWaiter::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = true;
  }
  woken_.notify_all();
}

}  // namespace cash_changer_sim
