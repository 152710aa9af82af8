#include "calls/event_queue.h"

#include <utility>
#include <vector>

#include "trace/trace.h"

namespace torvane {
namespace {

// The most events one drain delivers: enough that the wake-up itself is a small share of the
// delivery, few enough that the owning thread is held for a couple of milliseconds at most.
constexpr size_t kBatch = 512;

}  // namespace

EventQueue::EventQueue(Delivery deliver, DropReport report, Wake wake)
    : deliver_(std::move(deliver)), report_(std::move(report)), wake_(std::move(wake)) {}

void EventQueue::Post(const DeviceEvent& event) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (bound_.Admit(queue_.size(), event.kind == DeviceEvent::Kind::kData)) {
      queue_.push_back({event, generation_});
    }
    wake = !wake_posted_;
    wake_posted_ = true;
  }
  if (wake) WakeOwner();
}

void EventQueue::WakeOwner() {
  if (!wake_()) {
    std::lock_guard<std::mutex> lock(lock_);
    wake_posted_ = false;
  }
}

void EventQueue::Invalidate() {
  std::lock_guard<std::mutex> lock(lock_);
  ++generation_;
  queue_.clear();
  bound_.Reset();
}

bool EventQueue::HasPending() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (!queue_.empty()) return true;
  }
  return in_delivery_ > 0;
}

void EventQueue::Drain() {
  // A batch at a time: a thread that keeps firing must not hold the owning thread here. What is
  // left gets a wake-up of its own, after the messages already waiting.
  std::vector<Entry> batch;
  batch.reserve(kBatch);
  {
    std::lock_guard<std::mutex> lock(lock_);
    while (batch.size() < kBatch && !queue_.empty()) {
      batch.push_back(queue_.front());
      queue_.pop_front();
    }
  }
  in_delivery_ += batch.size();
  for (const Entry& entry : batch) {
    // generation_ changes only on this thread (Invalidate), so it is read here without the lock;
    // a delivery that removed the listener stops the rest of the batch.
    if (entry.generation == generation_) deliver_(entry.event);
    --in_delivery_;
  }
  bool more = false;
  EventBound::Burst ended;
  {
    std::lock_guard<std::mutex> lock(lock_);
    more = !queue_.empty();
    wake_posted_ = more;
    ended = bound_.TakeEnded(queue_.size());
  }
  if (ended.dropped > 0 && report_) report_(ended.dropped, ended.data_event_dropped);
  if (more) WakeOwner();
}

}  // namespace torvane
