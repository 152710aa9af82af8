// One instance of the pipe: creation, connecting, reading lines, writing answers, cancelling.
#include "pipe/pipe_instance.h"

#include <vector>

#include "sim_pipe.h"

namespace cash_changer_sim {
namespace {

// Serves both as the size asked for the pipe's buffers and as the most that one write sends.
constexpr DWORD kBufferSize = 8192;
constexpr DWORD kCancelWaitMs = 1000;

}  // namespace

std::unique_ptr<PipeInstance> PipeInstance::Make(const std::wstring& name, size_t name_index,
                                                 bool first, SECURITY_ATTRIBUTES* security,
                                                 DWORD* error) {
  // Manual reset, so that testing the event in Ready does not clear it; Prepare resets it before
  // each operation.
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (event == nullptr) {
    *error = ::GetLastError();
    return nullptr;
  }
  DWORD open_mode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
  // With this flag, creation fails if a pipe of this name already exists.
  if (first) open_mode |= FILE_FLAG_FIRST_PIPE_INSTANCE;
  HANDLE pipe = ::CreateNamedPipeW(
      name.c_str(), open_mode,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, kBufferSize, kBufferSize, 0, security);
  if (pipe == INVALID_HANDLE_VALUE) {
    *error = ::GetLastError();
    ::CloseHandle(event);
    return nullptr;
  }
  // The instance owns both handles from here on, and its destructor closes them.
  return std::unique_ptr<PipeInstance>(new PipeInstance(pipe, event, name_index));
}

PipeInstance::PipeInstance(HANDLE pipe, HANDLE event, size_t name_index)
    : pipe_(pipe), event_(event), name_index_(name_index),
      splitter_(sim_pipe::kMaxRequestBytes) {}

PipeInstance::~PipeInstance() {
  ::CloseHandle(pipe_);
  ::CloseHandle(event_);
}

bool PipeInstance::Ready() const { return ::WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

bool PipeInstance::Listen() {
  Prepare(State::kListening);
  connected_at_once_ = false;
  if (!::ConnectNamedPipe(pipe_, &overlapped_)) {
    switch (::GetLastError()) {
      case ERROR_IO_PENDING:
        io_started_ = true;
        return true;
      // The client connected between the creation of the pipe and this call, which counts as
      // success.
      case ERROR_PIPE_CONNECTED:
        break;
      default:
        state_ = State::kIdle;
        return false;
    }
  }
  // The client is there already and no I/O is under way: the event is set here, so that the
  // pipe thread takes the client.
  connected_at_once_ = true;
  ::SetEvent(event_);
  return true;
}

bool PipeInstance::Continue(const Handler& handler) {
  DWORD bytes = 0;
  if (state_ == State::kIdle) return false;
  // No I/O was started for such a client, so there is no overlapped result to ask for.
  if (connected_at_once_) {
    connected_at_once_ = false;
  } else {
    const bool ended_well = ::GetOverlappedResult(pipe_, &overlapped_, &bytes, FALSE) != FALSE;
    // The operation is still running, so the state stays as it is for a later call.
    if (!ended_well && ::GetLastError() == ERROR_IO_INCOMPLETE) return true;
    io_started_ = false;
    if (!ended_well) {
      // A client that connected and went at once, a client gone, a cancelled wait.
      state_ = State::kIdle;
      return false;
    }
  }
  switch (state_) {
    case State::kListening:
      return StartRead();
    case State::kReading: {
      std::vector<LinePiece> pieces;
      // One read may complete no line, or several. The answers to all of them gather in `out_`, in
      // order, and go out before the next read.
      splitter_.Feed(std::string_view(buffer_, bytes), &pieces);
      for (const LinePiece& piece : pieces) {
        out_ += handler(piece);
        out_ += '\n';
      }
      return out_.empty() ? StartRead() : StartWrite();
    }
    case State::kWriting:
      // Only the bytes really written are dropped. An answer of 20000 bytes goes out in writes of
      // at most 8192: if each is complete, 8192, 8192 and 3616.
      out_.erase(0, bytes);
      return out_.empty() ? StartRead() : StartWrite();
    case State::kIdle:
      break;
  }
  return false;
}

void PipeInstance::Prepare(State state) {
  // Must not run while an operation is under way, because the system still uses this structure
  // until it ends.
  overlapped_ = OVERLAPPED{};
  overlapped_.hEvent = event_;
  ::ResetEvent(event_);
  state_ = state;
}

bool PipeInstance::Began(BOOL done) {
  // An operation that finishes at once also sets the event, so Continue collects its result in the
  // same way as a pending one.
  if (done || ::GetLastError() == ERROR_IO_PENDING) {
    io_started_ = true;
    return true;
  }
  state_ = State::kIdle;
  return false;
}

bool PipeInstance::StartRead() {
  Prepare(State::kReading);
  return Began(::ReadFile(pipe_, buffer_, sizeof(buffer_), nullptr, &overlapped_));
}

bool PipeInstance::StartWrite() {
  Prepare(State::kWriting);
  const DWORD size = out_.size() > kBufferSize ? kBufferSize : static_cast<DWORD>(out_.size());
  // `out_` must stay unchanged until this write ends; Continue trims it only after that.
  return Began(::WriteFile(pipe_, out_.data(), size, nullptr, &overlapped_));
}

bool PipeInstance::Relisten() {
  // The buffers can be used again only once the old operation has ended. What is left of the last
  // client's line and answers is then dropped, so the next client does not get them.
  if (!Cancel()) return false;
  ::DisconnectNamedPipe(pipe_);
  splitter_.Reset();
  out_.clear();
  return Listen();
}

bool PipeInstance::Cancel() {
  state_ = State::kIdle;
  connected_at_once_ = false;
  if (!io_started_) return true;
  if (!Ready()) {
    ::CancelIoEx(pipe_, &overlapped_);
    // Cancelling is only a request, so its end is awaited. On a timeout `io_started_` stays true,
    // because the operation may still be using the buffers.
    if (::WaitForSingleObject(event_, kCancelWaitMs) != WAIT_OBJECT_0) return false;
  }
  io_started_ = false;
  return true;
}

}  // namespace cash_changer_sim
