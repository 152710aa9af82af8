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
    if (dropping_ || queue_.size() >= kCapacity) {
      dropping_ = true;
      ++dropped_;
      if (event.kind == DeviceEvent::Kind::kData) data_event_dropped_ = true;
    } else {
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
  dropping_ = false;
  dropped_ = 0;
  data_event_dropped_ = false;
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
  size_t dropped = 0;
  bool data_event_dropped = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    more = !queue_.empty();
    wake_posted_ = more;
    if (dropping_ && queue_.size() <= kResumeLevel) {
      dropping_ = false;
      dropped = std::exchange(dropped_, 0);
      data_event_dropped = std::exchange(data_event_dropped_, false);
    }
  }
  if (dropped > 0 && report_) report_(dropped, data_event_dropped);
  if (more) WakeOwner();
}

}  // namespace torvane
