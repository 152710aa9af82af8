// CallGate: the frames that one plugin object runs on the thread that owns its control, and the
// work that waits for them. A frame is a method call, an event handled on that thread (its
// DepositAmount read and re-arm) or a drain of the event queue. While one runs, the control may
// run a message loop (a control that pumps while it waits, or COM's modal loop for a control out
// of process) that hands the plugin more work: the app's next call, the queue's next wake-up.
// That work never runs nested. It waits here, in arrival order, and the outermost frame runs it
// before it returns: calls one at a time, each with its one reply; a drain where it arrived,
// without a second wake-up. The gate only keeps the count and the order; its owner runs the work.
#ifndef TORVANE_WINDOWS_SRC_CALLS_CALL_GATE_H_
#define TORVANE_WINDOWS_SRC_CALLS_CALL_GATE_H_

#include <cstddef>
#include <deque>
#include <memory>

#include "calls/channel_types.h"

namespace torvane {

class CallGate {
 public:
  enum class Frame {
    kCall,   // a method call
    kEvent,  // an event the control fired on this thread, handled at once
    kDrain,  // a drain of the event queue
  };

  // Work that waits: a call with its result, or a drain of the event queue.
  struct Waiting {
    bool drain = false;
    std::unique_ptr<MethodCall> call;
    MethodResultPtr result;
  };

  // Whether a frame is running.
  bool busy() const { return depth_ > 0; }
  size_t depth() const { return depth_; }
  // The kind of the outermost frame; meaningful while busy().
  Frame outermost() const { return outermost_; }

  void Enter(Frame kind);
  void Leave();

  // A call that arrived while a frame runs: a copy of it waits, with its result.
  void DeferCall(const MethodCall& call, MethodResultPtr result);
  // A drain that arrived while a frame runs; one waits at most, in its place.
  void DeferDrain();
  // The next work to run, oldest first; false when none waits.
  bool TakeNext(Waiting* next);
  // The calls that wait, oldest first, taken away; a waiting drain is dropped.
  std::deque<Waiting> TakeCalls();
  // Drops what waits (the results unanswered) and whatever is deferred from now on.
  void Close();

 private:
  size_t depth_ = 0;
  Frame outermost_ = Frame::kCall;
  bool drain_waiting_ = false;
  bool closed_ = false;
  std::deque<Waiting> waiting_;
};

// A copy of a call, for work that runs later or elsewhere (a null arguments pointer stays null).
std::unique_ptr<MethodCall> CopyCall(const MethodCall& call);

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_CALL_GATE_H_
