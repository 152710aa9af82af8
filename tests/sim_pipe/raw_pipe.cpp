// The raw pipe client and the pumping runner of the pipe's tests.
#include "raw_pipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sim_pipe.h"

namespace sim_pipe_test {

// The test is for the boolean false alone, so {"ok":true} and an object without the key both count
// as carried out.
bool CarriedOut(const nlohmann::json& answer) {
  // Needed first: find on a null or an array gives end(), which the last line would take for a
  // request carried out.
  if (!answer.is_object()) return false;
  const auto ok = answer.find("ok");
  return ok == answer.end() || *ok != false;
}

std::wstring OwnPipeName() { return sim_pipe::PipeNameForProcess(::GetCurrentProcessId()); }

RawPipe::~RawPipe() {
  Close();
  if (event_ != nullptr) ::CloseHandle(event_);
}

void RawPipe::Close() {
  if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
  pipe_ = INVALID_HANDLE_VALUE;
  // Bytes left from the old connection would otherwise be put in front of the first line read on
  // the next one.
  held_.clear();
}

DWORD RawPipe::Open(const std::wstring& name) {
  Close();
  // One manual-reset event serves every read and write and outlives Close, so only one operation
  // may be in flight at a time.
  if (event_ == nullptr) event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const ULONGLONG deadline = ::GetTickCount64() + 10000;
  for (;;) {
    pipe_ = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED, nullptr);
    if (pipe_ != INVALID_HANDLE_VALUE) return ERROR_SUCCESS;
    const DWORD error = ::GetLastError();
    // Only a busy pipe is tried again; another error, such as a name that does not exist, is
    // returned at once.
    if (error != ERROR_PIPE_BUSY || ::GetTickCount64() >= deadline) return error;
    ::WaitNamedPipeW(name.c_str(), 100);
  }
}

bool RawPipe::Wait(OVERLAPPED* overlapped, DWORD timeout_ms, DWORD* done) {
  // After a timeout the operation is cancelled and then waited for, because the OVERLAPPED and the
  // read buffer lie on the caller's stack and the system may write to them until the operation has
  // ended.
  if (::WaitForSingleObject(event_, timeout_ms) != WAIT_OBJECT_0) {
    ::CancelIoEx(pipe_, overlapped);
    ::GetOverlappedResult(pipe_, overlapped, done, TRUE);
    *done = 0;
    return false;
  }
  return ::GetOverlappedResult(pipe_, overlapped, done, FALSE) != FALSE;
}

bool RawPipe::Write(const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event_;
    ::ResetEvent(event_);
    DWORD done = 0;
    if (!::WriteFile(pipe_, bytes.data() + sent, static_cast<DWORD>(bytes.size() - sent), nullptr,
                     &overlapped) &&
        ::GetLastError() != ERROR_IO_PENDING) {
      return false;
    }
    if (!Wait(&overlapped, 10000, &done)) return false;
    sent += done;
  }
  return true;
}

RawPipe::Read RawPipe::ReadLine(DWORD timeout_ms, std::string* line) {
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  char buffer[4096];
  for (;;) {
    // One read may bring several lines: after "a\nb\nc" this call gives "a", the next gives "b"
    // without reading, and "c" stays held until its line end arrives.
    const size_t end = held_.find('\n');
    if (end != std::string::npos) {
      *line = held_.substr(0, end);
      held_.erase(0, end + 1);
      return Read::kLine;
    }
    const ULONGLONG now = ::GetTickCount64();
    if (now >= deadline) return Read::kNothing;
    OVERLAPPED overlapped = {};
    overlapped.hEvent = event_;
    ::ResetEvent(event_);
    DWORD done = 0;
    if (!::ReadFile(pipe_, buffer, sizeof buffer, nullptr, &overlapped) &&
        ::GetLastError() != ERROR_IO_PENDING) {
      return Read::kClosed;
    }
    // The difference lies between 1 and timeout_ms, since a deadline already reached has returned
    // above, so the cast loses nothing.
    if (!Wait(&overlapped, static_cast<DWORD>(deadline - now), &done)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return Read::kClosed;
      if (::GetTickCount64() >= deadline) return Read::kNothing;
      return Read::kClosed;
    }
    held_.append(buffer, done);
  }
}

void WhilePumping(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    work();
    done = true;
  });
  const ULONGLONG deadline = ::GetTickCount64() + 60000;
  bool late = false;
  while (!done) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    if (!late && ::GetTickCount64() >= deadline) {
      ADD_FAILURE() << "the clients' work did not end within a minute";
      late = true;
    }
    // The worker's end posts no message to this thread, so the wait is cut to 5 ms to look at the
    // flag again.
    if (!done) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  worker.join();
}

}  // namespace sim_pipe_test
