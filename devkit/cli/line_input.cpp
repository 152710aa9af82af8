// The reading thread and the queue of lines it fills, a few lines ahead at most.
#include "line_input.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "line_reader.h"

namespace torvane_cli {
namespace {
// Lines read ahead of the session, at most.
constexpr size_t kReadAhead = 16;
}  // namespace

// The LineInput and its detached thread each hold a shared_ptr to this, so a thread still blocked
// in a read after the LineInput is gone works on live memory. Whichever lets go last closes the
// event.
struct LineInput::Shared {
  Shared(int fd, size_t max_length) : reader(fd, max_length) {}
  ~Shared() {
    if (ready != nullptr) ::CloseHandle(ready);
  }
  LineReader reader;
  std::mutex mutex;
  std::condition_variable room;
  std::deque<std::pair<std::string, bool>> lines;
  bool ended = false;
  bool stopping = false;
  bool on_request = false;
  // With on_request: a line is wanted (Take found none), and one is being read.
  bool wanted = false;
  bool reading = false;
  // Manual reset: set while `lines` holds a line or `ended`.
  HANDLE ready = nullptr;
};

LineInput::LineInput(int fd, size_t max_length, bool on_request)
    : shared_(std::make_shared<Shared>(fd, max_length)) {
  // The event and the mode are set before the thread starts, so the thread can read both without
  // the mutex.
  shared_->ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  shared_->on_request = on_request;
  std::thread([shared = shared_] {
    std::string line;
    bool too_long = false;
    for (;;) {
      if (shared->on_request) {
        std::unique_lock<std::mutex> lock(shared->mutex);
        shared->room.wait(lock, [&] { return shared->stopping || shared->wanted; });
        if (shared->stopping) return;
        shared->wanted = false;
        shared->reading = true;
      }
      // Read without the mutex: Take can then answer kNothingYet at once, however long this
      // blocks.
      const bool got = shared->reader.Next(&line, &too_long);
      std::unique_lock<std::mutex> lock(shared->mutex);
      shared->reading = false;
      if (!got) {
        shared->ended = true;
        ::SetEvent(shared->ready);
        return;
      }
      shared->lines.emplace_back(std::move(line), too_long);
      ::SetEvent(shared->ready);
      // With on_request this passes at once after one line, and the thread then waits at the top
      // of the loop for the next request.
      shared->room.wait(lock, [&] { return shared->stopping || shared->lines.size() < kReadAhead; });
      if (shared->stopping) return;
    }
  }).detach();
}

LineInput::~LineInput() {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  shared_->stopping = true;
  shared_->room.notify_all();
}

LineInput::Taken LineInput::Take(std::string* line, bool* too_long) {
  std::lock_guard<std::mutex> lock(shared_->mutex);
  if (shared_->lines.empty()) {
    if (shared_->ended) return Taken::kEnd;
    // Checking both flags makes repeated calls during one pending read ask for a single line, not
    // one per call.
    if (shared_->on_request && !shared_->wanted && !shared_->reading) {
      shared_->wanted = true;
      shared_->room.notify_all();
    }
    return Taken::kNothingYet;
  }
  *line = std::move(shared_->lines.front().first);
  *too_long = shared_->lines.front().second;
  shared_->lines.pop_front();
  // Once the input has ended the event stays set, so a later wait wakes at once and Take reports
  // kEnd.
  if (shared_->lines.empty() && !shared_->ended) ::ResetEvent(shared_->ready);
  shared_->room.notify_all();
  return Taken::kLine;
}

HANDLE LineInput::ready() const { return shared_->ready; }

}  // namespace torvane_cli
