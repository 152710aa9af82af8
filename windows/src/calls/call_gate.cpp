/*
 * Keeps a nesting count and one arrival-ordered list that deferred calls share with at most one
 * drain marker. Enter and Leave must pair up, and as nothing here locks, callers must not overlap
 * across threads. Close is final.
 */
#include "calls/call_gate.h"

#include <utility>

namespace torvane {

void CallGate::Enter(Frame kind) {
  // Only the step from 0 to 1 records the kind: a kEvent entered inside a kCall leaves outermost_
  // at kCall.
  if (depth_ == 0) outermost_ = kind;
  ++depth_;
}

void CallGate::Leave() {
  if (depth_ > 0) --depth_;
}

void CallGate::DeferCall(const MethodCall& call, MethodResultPtr result) {
  if (closed_) return;  // the result goes unanswered
  Waiting waiting;
  waiting.call = CopyCall(call);
  waiting.result = std::move(result);
  waiting_.push_back(std::move(waiting));
}

void CallGate::DeferDrain() {
  if (closed_ || drain_waiting_) return;
  drain_waiting_ = true;
  Waiting waiting;
  waiting.drain = true;
  waiting_.push_back(std::move(waiting));
}

bool CallGate::TakeNext(Waiting* next) {
  if (closed_ || waiting_.empty()) return false;
  *next = std::move(waiting_.front());
  waiting_.pop_front();
  // Cleared before the drain runs, so a wake-up during it can be deferred again.
  if (next->drain) drain_waiting_ = false;
  return true;
}

std::deque<CallGate::Waiting> CallGate::TakeCalls() {
  std::deque<Waiting> calls;
  for (Waiting& waiting : waiting_) {
    if (!waiting.drain) calls.push_back(std::move(waiting));
  }
  waiting_.clear();
  drain_waiting_ = false;
  return calls;
}

void CallGate::Close() {
  closed_ = true;
  drain_waiting_ = false;
  // Destroyed here: each waiting result goes unanswered.
  std::deque<Waiting> dropped = std::move(waiting_);
  // A moved-from deque has unspecified contents, so it is emptied explicitly.
  waiting_.clear();
}

std::unique_ptr<MethodCall> CopyCall(const MethodCall& call) {
  std::unique_ptr<flutter::EncodableValue> arguments;
  if (call.arguments() != nullptr) {
    arguments = std::make_unique<flutter::EncodableValue>(*call.arguments());
  }
  return std::make_unique<MethodCall>(call.method_name(), std::move(arguments));
}

}  // namespace torvane
