// The pipe client: overlapped I/O on the pipe, each step waited for with what is left of the time
// limit, and an operation that runs out of time cancelled and waited for before its buffer goes.
#include "pipe_request.h"

#include <vector>

namespace torvane_panel {
namespace {

using Outcome = PipeReply::Outcome;

// Owns one handle.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// The milliseconds left until `deadline` (a GetTickCount64 value), 0 once it has passed.
DWORD Left(ULONGLONG deadline) {
  ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

PipeReply Reply(Outcome outcome, DWORD error = 0) {
  PipeReply reply;
  reply.outcome = outcome;
  reply.error = error;
  return reply;
}

// Opens the pipe, waiting for a free instance while all are busy.
PipeReply Connect(const std::wstring& pipe_name, ULONGLONG deadline, HANDLE* pipe) {
  for (;;) {
    HANDLE opened = ::CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (opened != INVALID_HANDLE_VALUE) {
      *pipe = opened;
      return Reply(Outcome::kAnswered);
    }
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      return Reply(Outcome::kNoPipe, error);
    }
    if (error != ERROR_PIPE_BUSY) return Reply(Outcome::kFailed, error);
    DWORD left = Left(deadline);
    if (left == 0) return Reply(Outcome::kTimedOut);
    // On success an instance is free, unless another client takes it first: then again.
    if (!::WaitNamedPipeW(pipe_name.c_str(), left)) {
      error = ::GetLastError();
      if (error == ERROR_SEM_TIMEOUT) return Reply(Outcome::kTimedOut);
      if (error == ERROR_FILE_NOT_FOUND) return Reply(Outcome::kNoPipe, error);
      return Reply(Outcome::kFailed, error);
    }
  }
}

// One overlapped read or write, waited for until the deadline. On time-out the operation is
// cancelled and its end awaited, so the buffer and the OVERLAPPED may go afterwards.
PipeReply Transfer(HANDLE pipe, HANDLE event, bool write, void* buffer, DWORD size,
                   ULONGLONG deadline, DWORD* transferred) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = event;
  ::ResetEvent(event);
  BOOL done = write ? ::WriteFile(pipe, buffer, size, nullptr, &overlapped)
                    : ::ReadFile(pipe, buffer, size, nullptr, &overlapped);
  if (!done) {
    DWORD error = ::GetLastError();
    if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) return Reply(Outcome::kFailed, error);
    if (error == ERROR_IO_PENDING &&
        ::WaitForSingleObject(event, Left(deadline)) != WAIT_OBJECT_0) {
      ::CancelIoEx(pipe, &overlapped);
      ::GetOverlappedResult(pipe, &overlapped, transferred, TRUE);
      return Reply(Outcome::kTimedOut);
    }
  }
  if (!::GetOverlappedResult(pipe, &overlapped, transferred, FALSE)) {
    DWORD error = ::GetLastError();
    // A message longer than the buffer: the rest is read next.
    if (error != ERROR_MORE_DATA) return Reply(Outcome::kFailed, error);
  }
  return Reply(Outcome::kAnswered);
}

}  // namespace

PipeReply RequestOverPipe(const std::wstring& pipe_name, const std::string& line,
                          DWORD timeout_ms) {
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  HANDLE opened = INVALID_HANDLE_VALUE;
  PipeReply connected = Connect(pipe_name, deadline, &opened);
  if (connected.outcome != Outcome::kAnswered) return connected;
  Handle pipe(opened);
  Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event.valid()) return Reply(Outcome::kFailed, ::GetLastError());

  std::string request = line + "\n";
  size_t written = 0;
  while (written < request.size()) {
    DWORD count = 0;
    PipeReply step = Transfer(pipe.get(), event.get(), true, &request[written],
                              static_cast<DWORD>(request.size() - written), deadline, &count);
    if (step.outcome != Outcome::kAnswered) return step;
    written += count;
  }

  std::string answer;
  std::vector<char> chunk(4096);
  for (;;) {
    if (Left(deadline) == 0) return Reply(Outcome::kTimedOut);
    DWORD count = 0;
    PipeReply step = Transfer(pipe.get(), event.get(), false, chunk.data(),
                              static_cast<DWORD>(chunk.size()), deadline, &count);
    bool ended = step.outcome == Outcome::kFailed &&
                 (step.error == ERROR_BROKEN_PIPE || step.error == ERROR_PIPE_NOT_CONNECTED);
    if (ended && !answer.empty()) break;  // the simulator closed after answering
    if (step.outcome != Outcome::kAnswered) return step;
    answer.append(chunk.data(), count);
    size_t end = answer.find('\n');
    if (end != std::string::npos) {
      answer.resize(end);
      break;
    }
    if (answer.size() > kMaxAnswerBytes) return Reply(Outcome::kFailed, ERROR_INSUFFICIENT_BUFFER);
  }
  if (!answer.empty() && answer.back() == '\r') answer.pop_back();
  PipeReply reply;
  reply.outcome = Outcome::kAnswered;
  reply.answer = std::move(answer);
  return reply;
}

}  // namespace torvane_panel
