/*
 * Queues replies, events and the switch-back notice under one lock and wakes the reader as
 * sparingly as it can. Posts that are accepted end in Push, which asks for a wake-up only while
 * none is marked as pending. Take hands out a batch, clears that mark and asks again if items
 * remain.
 */
#include "calls/mailbox.h"

#include <algorithm>
#include <utility>

namespace torvane {

Mailbox::Mailbox(Wake wake) : wake_(std::move(wake)) {}

void Mailbox::Push(Item item) {
  if (closed_) return;
  items_.push_back(std::move(item));
  // A wake-up that could not be posted leaves the flag false, so the next push tries again.
  if (!wake_posted_) wake_posted_ = wake_();
}

void Mailbox::PostReply(uint64_t call, ReplyData reply) {
  Item item;
  item.kind = Item::Kind::kReply;
  item.call = call;
  item.reply = std::move(reply);
  std::lock_guard<std::mutex> lock(lock_);
  Push(std::move(item));
}

void Mailbox::PostEvent(const char* method, int32_t argument) {
  std::lock_guard<std::mutex> lock(lock_);
  if (closed_) return;
  if (!bound_.Admit(events_, false)) return;
  Item item;
  item.kind = Item::Kind::kEvent;
  item.method = method;
  item.argument = argument;
  ++events_;
  Push(std::move(item));
}

void Mailbox::PostSwitchedBack(bool listening) {
  Item item;
  item.kind = Item::Kind::kSwitchedBack;
  item.argument = listening ? 1 : 0;
  std::lock_guard<std::mutex> lock(lock_);
  Push(std::move(item));
}

void Mailbox::DropEvents() {
  std::lock_guard<std::mutex> lock(lock_);
  items_.erase(std::remove_if(items_.begin(), items_.end(),
                              [](const Item& item) { return item.kind == Item::Kind::kEvent; }),
               items_.end());
  events_ = 0;
  bound_.Reset();
}

void Mailbox::Close() {
  std::lock_guard<std::mutex> lock(lock_);
  closed_ = true;
  items_.clear();
  events_ = 0;
}

std::vector<Mailbox::Item> Mailbox::Take(size_t limit, size_t* dropped) {
  std::vector<Item> taken;
  *dropped = 0;
  std::lock_guard<std::mutex> lock(lock_);
  while (taken.size() < limit && !items_.empty()) {
    // events_ counts only the kEvent items in the queue, so replies never use up the events'
    // bound.
    if (items_.front().kind == Item::Kind::kEvent) --events_;
    taken.push_back(std::move(items_.front()));
    items_.pop_front();
  }
  *dropped = bound_.TakeEnded(events_).dropped;
  // With 5 items and a limit of 3, 2 are left and the next wake-up is asked for here; after an
  // emptied queue, the next Push asks.
  wake_posted_ = false;
  if (!items_.empty() && !closed_) wake_posted_ = wake_();
  return taken;
}

}  // namespace torvane
