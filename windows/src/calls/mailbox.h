// Mailbox: everything that the device thread hands to the platform thread, in the one order in
// which it happened: the replies to calls, the device's events (already handled there: their trace
// lines written, DepositAmount read, DataEvents re-armed), and the end of the device thread when
// the app turns it off. The platform thread is woken with one posted message to its message-only
// window when the mailbox turns non-empty (a runner's loop dispatches only window messages and
// never waits alertably), and takes the items a batch at a time.
//
// Events are bounded as the event queue's are (EventBound), and each burst of drops is reported
// once, to the platform thread. A reply is never dropped. Events still waiting when the app removes its
// listener, or when the plugin is destroyed, are dropped unsent.
#ifndef TORVANE_WINDOWS_SRC_CALLS_MAILBOX_H_
#define TORVANE_WINDOWS_SRC_CALLS_MAILBOX_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "calls/event_bound.h"
#include "calls/reply_data.h"

namespace torvane {

class Mailbox {
 public:
  struct Item {
    enum class Kind {
      kReply,         // the reply to the call numbered `call`
      kEvent,         // an event to send: `method` with `argument`
      kSwitchedBack,  // the device thread has let its control go and ends; `argument` 1 when
                      // the app's listener was set
    };
    Kind kind = Kind::kReply;
    uint64_t call = 0;
    ReplyData reply;
    const char* method = nullptr;
    int32_t argument = 0;
  };

  // Wakes the platform thread so that it takes what waits; called with the mailbox's lock held,
  // so it must not block (a PostMessageW). False when it could not.
  using Wake = std::function<bool()>;

  explicit Mailbox(Wake wake);

  Mailbox(const Mailbox&) = delete;
  Mailbox& operator=(const Mailbox&) = delete;

  // From the device thread.
  void PostReply(uint64_t call, ReplyData reply);
  // `method` is a text that lives for the program's life.
  void PostEvent(const char* method, int32_t argument);
  void PostSwitchedBack(bool listening);
  // The events still waiting are dropped; those posted afterwards go out.
  void DropEvents();

  // From the platform thread: nothing more is taken in and no wake-up follows; what waits is
  // dropped.
  void Close();

  // From the platform thread: up to `limit` items, oldest first. When a burst of dropped events
  // has ended, *dropped is its count (0 otherwise). Asks for another wake-up when items are left.
  std::vector<Item> Take(size_t limit, size_t* dropped);

 private:
  // With the lock held.
  void Push(Item item);

  Wake wake_;
  std::mutex lock_;
  std::deque<Item> items_;
  size_t events_ = 0;
  bool wake_posted_ = false;
  bool closed_ = false;
  EventBound bound_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_MAILBOX_H_
