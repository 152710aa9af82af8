// Bursts: runs of numbered StatusUpdateEvents for the claim's holder, made one at a time as its
// delivery thread takes them, so that a thread fires as fast as it can for a count or a time
// without the run ever sitting in a queue.
#include <climits>

#include "model/device.h"

namespace cash_changer_sim {

std::string Device::StartBurst(long count, long first) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count < 1) return "expected a burst of at least 1 event";
  if (static_cast<long long>(first) + count - 1 > LONG_MAX) {
    return "expected numbers up to " + std::to_string(LONG_MAX) + ": the burst would pass it";
  }
  BurstRun run;
  run.left = count;
  run.next = first;
  return StartBurstLocked(run);
}

std::string Device::StartTimedBurst(long milliseconds, long first) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (milliseconds < 1 || milliseconds > kMaxBurstMs) {
    return "expected a burst of 1 to " + std::to_string(kMaxBurstMs) + " ms";
  }
  BurstRun run;
  run.timed = true;
  run.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  run.next = first;
  return StartBurstLocked(run);
}

std::string Device::StartBurstLocked(BurstRun run) {
  Instance* holder = Holder();
  if (holder == nullptr || !holder->enabled) {
    return "expected an enabled device: a burst goes to the instance holding the claim "
           "(openCashChanger claims and enables it)";
  }
  burst_ = run;
  burst_.target = holder_;
  burst_.running = true;
  if (holder->waker != nullptr) holder->waker->Wake();
  return std::string();
}

BurstState Device::StopBurst() {
  std::lock_guard<std::mutex> lock(mutex_);
  burst_.running = false;
  return BurstState{burst_.fired, false};
}

BurstState Device::Burst() const {
  std::lock_guard<std::mutex> lock(mutex_);
  bool running = burst_.running;
  // A timed burst whose time is up is over, even before its thread comes to find out.
  if (running && burst_.timed && std::chrono::steady_clock::now() >= burst_.deadline) {
    running = false;
  }
  return BurstState{burst_.fired, running};
}

std::optional<Event> Device::NextBurstEvent(InstanceId id) {
  if (!burst_.running || burst_.target != id) return std::nullopt;
  const bool time_up = burst_.timed && std::chrono::steady_clock::now() >= burst_.deadline;
  if (time_up || (!burst_.timed && burst_.left <= 0)) {
    burst_.running = false;
    return std::nullopt;
  }
  Event event{Event::Kind::kStatusUpdate, burst_.next, 0, std::string()};
  ++burst_.fired;
  if (!burst_.timed) --burst_.left;
  if (burst_.next == LONG_MAX) {
    burst_.running = false;
  } else {
    ++burst_.next;
  }
  if (!burst_.timed && burst_.left == 0) burst_.running = false;
  return event;
}

void Device::EndBurstOf(InstanceId id) {
  if (burst_.target == id) burst_.running = false;
}

}  // namespace cash_changer_sim
