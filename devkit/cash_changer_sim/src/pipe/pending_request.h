// PendingRequest: one request line handed by another thread (the pipe thread, or the caller of
// CashChangerSimRequest) to a control's thread, and its answer handed back. The waiting thread
// waits for the answer for a bounded time; if the control's thread has not begun the request by
// then, the waiting thread gives it up and the control's thread will never carry it out, so an
// answer that says "not carried out" is always true. Shared by both threads (std::shared_ptr):
// whichever lets go last frees it.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PENDING_REQUEST_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PENDING_REQUEST_H_

#include <windows.h>

#include <mutex>
#include <optional>
#include <string>

namespace cash_changer_sim {

// The answer, and the control surface's status with it (0 carried out, 1 not).
struct PendingAnswer {
  int status = 1;
  std::string json;
};

class PendingRequest {
 public:
  explicit PendingRequest(std::string line);
  ~PendingRequest();
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;

  const std::string& line() const { return line_; }

  // The control's thread: whether it may carry the request out now (false: the pipe thread gave
  // it up). After true, Finish must follow.
  bool Begin();
  void Finish(PendingAnswer answer);
  // The control's thread, or whoever closes it: answers `answer` (status 1) instead, unless the
  // request was begun or given up.
  void Refuse(std::string answer);

  // The waiting thread: waits until the answer is there, `timeout_ms` have passed, or `stop` (when
  // not null) is set. A request not begun by then is given up (nothing is returned). One that was
  // begun is waited for, up to `timeout_ms` again.
  std::optional<PendingAnswer> Await(DWORD timeout_ms, HANDLE stop);

 private:
  enum class State { kWaiting, kRunning, kDone, kGivenUp };

  // Done with `answer`, when the request is still in `from`.
  void Answer(State from, PendingAnswer answer);

  const std::string line_;
  HANDLE done_ = nullptr;  // manual reset; set when kDone
  std::mutex mutex_;
  State state_ = State::kWaiting;
  PendingAnswer answer_;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PENDING_REQUEST_H_
