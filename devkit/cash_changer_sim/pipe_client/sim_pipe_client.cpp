// Connecting to a simulated device's pipe, checking who owns it, and one request at a time.
#include "sim_pipe_client.h"

#include <aclapi.h>

#include <vector>

#include "current_user.h"
#include "message_text.h"

namespace sim_pipe {
namespace {

// Opens the named pipe, keeps it only once its owner has been checked, and then exchanges one line
// for one line over it. Connect and Request each turn their timeout into a GetTickCount64
// deadline, and their waits take what is left of it, so retries and partial transfers do not start
// the time afresh. Request sends and reads through Transfer, which runs one overlapped operation
// at a time on the shared event_. Bytes read past an answer's line end stay in received_, and a
// failed transfer closes the connection.
DWORD MillisecondsLeft(ULONGLONG deadline) {
  const ULONGLONG now = ::GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
}

// Whether the pipe's owner is the current user.
bool OwnedByCurrentUser(HANDLE pipe) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const DWORD result = ::GetSecurityInfo(pipe, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION,
                                         &owner, nullptr, nullptr, nullptr, &descriptor);
  // The owner points into the descriptor, so it is compared before the descriptor is freed. A
  // failed query counts as another owner.
  const bool ours = result == ERROR_SUCCESS && IsCurrentUser(owner);
  if (descriptor != nullptr) ::LocalFree(descriptor);
  return ours;
}

}  // namespace

SimPipeClient::~SimPipeClient() {
  Close();
  if (event_ != nullptr) ::CloseHandle(event_);
}

// Can be called repeatedly. Dropping received_ keeps the rest of an old answer from being taken
// for the first answer of the next connection; event_ stays for reuse.
void SimPipeClient::Close() {
  if (pipe_ != INVALID_HANDLE_VALUE) ::CloseHandle(pipe_);
  pipe_ = INVALID_HANDLE_VALUE;
  received_.clear();
}

SimPipeClient::Connected SimPipeClient::Connect(const std::wstring& pipe_name, DWORD timeout_ms,
                                                std::string* error) {
  Close();
  name_ = pipe_name;
  const std::string shown = Utf8Text(pipe_name);
  // Manual-reset, so it stays signalled until Transfer resets it; made once and kept across
  // reconnections.
  if (event_ == nullptr) event_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event_ == nullptr) {
    *error = "cannot make an event: " + SystemErrorText(::GetLastError());
    return Connected::kFailed;
  }
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  // A successful wait reserves nothing: another client may take the free instance first, so each
  // round opens the pipe again and waits only for the time left.
  for (;;) {
    // Identification only: the server may learn who we are, never act as us.
    HANDLE pipe = ::CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT |
                                    SECURITY_IDENTIFICATION,
                                nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      if (!OwnedByCurrentUser(pipe)) {
        ::CloseHandle(pipe);
        *error = shown + " is not owned by the current user; it is not talked to";
        return Connected::kFailed;
      }
      pipe_ = pipe;
      return Connected::kYes;
    }
    const DWORD failure = ::GetLastError();
    if (failure == ERROR_FILE_NOT_FOUND) {
      *error = "no simulator serves " + shown;
      return Connected::kNoPipe;
    }
    if (failure != ERROR_PIPE_BUSY) {
      *error = "cannot connect to " + shown + ": " + SystemErrorText(failure);
      return Connected::kFailed;
    }
    // Every instance is busy: wait for one to be free (WaitNamedPipeW would take 0 for "the
    // pipe's default time", so 0 left ends here).
    const DWORD left = MillisecondsLeft(deadline);
    const std::string busy = shown + " stayed busy for " + std::to_string(timeout_ms) + " ms";
    if (left == 0) {
      *error = busy;
      return Connected::kFailed;
    }
    if (!::WaitNamedPipeW(pipe_name.c_str(), left)) {
      const DWORD waited = ::GetLastError();
      if (waited == ERROR_FILE_NOT_FOUND) {
        *error = "no simulator serves " + shown;
        return Connected::kNoPipe;
      }
      *error = waited == ERROR_SEM_TIMEOUT || MillisecondsLeft(deadline) == 0
                   ? busy
                   : "cannot connect to " + shown + ": " + SystemErrorText(waited);
      return Connected::kFailed;
    }
  }
}

bool SimPipeClient::Transfer(bool write, void* data, DWORD size, ULONGLONG deadline, DWORD* done,
                             std::string* error) {
  OVERLAPPED overlapped = {};
  overlapped.hEvent = event_;
  ::ResetEvent(event_);
  const BOOL started = write ? ::WriteFile(pipe_, data, size, nullptr, &overlapped)
                             : ::ReadFile(pipe_, data, size, nullptr, &overlapped);
  // Pending is the normal course. An operation that finishes at once signals the event too, so
  // both cases take the same path below, which is where the byte count comes from.
  if (!started && ::GetLastError() != ERROR_IO_PENDING) {
    *error = (write ? "cannot write to " : "cannot read from ") + Utf8Text(name_) + ": " +
             SystemErrorText(::GetLastError());
    return false;
  }
  if (::WaitForSingleObject(event_, MillisecondsLeft(deadline)) != WAIT_OBJECT_0) {
    ::CancelIoEx(pipe_, &overlapped);
    // Cancelling only asks. The system may still use overlapped and the caller's buffer until the
    // operation ends, so this waits for its end before the stack frame goes. An operation that
    // finished just before the cancel is reported as late all the same.
    DWORD ignored = 0;
    ::GetOverlappedResult(pipe_, &overlapped, &ignored, TRUE);
    *error = "no answer from " + Utf8Text(name_) + " in time";
    return false;
  }
  if (!::GetOverlappedResult(pipe_, &overlapped, done, FALSE)) {
    const DWORD failure = ::GetLastError();
    *error = failure == ERROR_BROKEN_PIPE || failure == ERROR_PIPE_NOT_CONNECTED
                 ? Utf8Text(name_) + " closed the connection"
                 : (write ? "cannot write to " : "cannot read from ") + Utf8Text(name_) + ": " +
                       SystemErrorText(failure);
    return false;
  }
  return true;
}

bool SimPipeClient::Request(const std::string& line, DWORD timeout_ms, std::string* answer,
                            std::string* error) {
  answer->clear();
  if (!connected()) {
    *error = "not connected";
    return false;
  }
  if (line.find_first_of("\r\n") != std::string::npos) {
    *error = "a request is one line; expected no line break in it";
    return false;
  }
  const ULONGLONG deadline = ::GetTickCount64() + timeout_ms;
  std::string out = line + "\n";
  size_t sent = 0;
  // A write may take fewer bytes than offered; the next one goes on from sent.
  while (sent < out.size()) {
    DWORD done = 0;
    const DWORD chunk = static_cast<DWORD>(out.size() - sent);
    if (!Transfer(true, &out[sent], chunk, deadline, &done, error)) {
      // After a failure part of the line may be sent, or its answer still to come. On an open
      // connection that late answer would be read as the answer to the next request.
      Close();
      return false;
    }
    sent += done;
  }
  std::vector<char> buffer(4096);
  for (;;) {
    // The buffer is searched before anything is read, as one read can bring more than a line:
    // "a\nb" gives the answer "a" and leaves "b".
    const size_t end = received_.find('\n');
    if (end != std::string::npos) {
      *answer = received_.substr(0, end);
      received_.erase(0, end + 1);
      if (!answer->empty() && answer->back() == '\r') answer->pop_back();
      return true;
    }
    // Tested only while no line end has been found, so received_ passes the limit by at most one
    // read of 4096 bytes.
    if (received_.size() > kMaxAnswerBytes) {
      *error = Utf8Text(name_) + " sent an answer longer than " +
               std::to_string(kMaxAnswerBytes) + " bytes";
      Close();
      return false;
    }
    DWORD done = 0;
    if (!Transfer(false, buffer.data(), static_cast<DWORD>(buffer.size()), deadline, &done,
                  error)) {
      Close();
      return false;
    }
    received_.append(buffer.data(), done);
  }
}

}  // namespace sim_pipe
