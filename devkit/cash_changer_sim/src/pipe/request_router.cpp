// The live request targets.
#include "pipe/request_router.h"

#include <algorithm>

namespace cash_changer_sim {

size_t RequestRouter::Add(const std::shared_ptr<RequestTarget>& target) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Appending keeps the list in age order, which Route's fallback to front() relies on.
  targets_.push_back(target);
  return targets_.size();
}

size_t RequestRouter::Remove(const RequestTarget* target) {
  std::lock_guard<std::mutex> lock(mutex_);
  // remove_if keeps the remaining order; an unknown target removes nothing.
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [target](const std::shared_ptr<RequestTarget>& entry) {
                                  return entry.get() == target;
                                }),
                 targets_.end());
  return targets_.size();
}

// With instances 3 and 5 listed, 5 gives 5, while 0 or 9 gives 3. The returned shared_ptr keeps
// the target alive if Remove drops it meanwhile.
std::shared_ptr<RequestTarget> RequestRouter::Route(unsigned long preferred) const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::shared_ptr<RequestTarget>& target : targets_) {
    if (preferred != 0 && target->instance() == preferred) return target;
  }
  return targets_.empty() ? nullptr : targets_.front();
}

}  // namespace cash_changer_sim
