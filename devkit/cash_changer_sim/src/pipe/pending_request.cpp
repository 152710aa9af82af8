// The hand-over of one request between the pipe thread and a control's thread.
#include "pipe/pending_request.h"

#include <utility>

namespace cash_changer_sim {

PendingRequest::PendingRequest(std::string line)
    : line_(std::move(line)), done_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

PendingRequest::~PendingRequest() {
  if (done_ != nullptr) ::CloseHandle(done_);
}

bool PendingRequest::Begin() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != State::kWaiting) return false;
  state_ = State::kRunning;
  return true;
}

void PendingRequest::Finish(PendingAnswer answer) { Answer(State::kRunning, std::move(answer)); }

void PendingRequest::Refuse(std::string answer) {
  Answer(State::kWaiting, PendingAnswer{1, std::move(answer)});
}

void PendingRequest::Answer(State from, PendingAnswer answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != from) return;
  answer_ = std::move(answer);
  state_ = State::kDone;
  if (done_ != nullptr) ::SetEvent(done_);
}

std::optional<PendingAnswer> PendingRequest::Await(DWORD timeout_ms, HANDLE stop) {
  if (done_ == nullptr) return std::nullopt;
  HANDLE handles[] = {done_, stop};
  ::WaitForMultipleObjects(stop != nullptr ? 2 : 1, handles, FALSE, timeout_ms);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == State::kWaiting) {
      state_ = State::kGivenUp;
      return std::nullopt;
    }
    if (state_ == State::kDone) return answer_;
  }
  // Begun: the control's thread is carrying it out, which takes no time to speak of (a request
  // never waits for anything).
  if (::WaitForSingleObject(done_, timeout_ms) != WAIT_OBJECT_0) return std::nullopt;
  std::lock_guard<std::mutex> lock(mutex_);
  return answer_;
}

}  // namespace cash_changer_sim
