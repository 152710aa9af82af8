// PipeInstance: one instance of the device's named pipe, driven by the pipe thread with
// overlapped I/O: it waits for a client, then reads its request lines, hands each to a handler
// and writes the handler's answers back, one at a time, until the client goes. Every wait is on
// its event (manual reset), so the pipe thread waits for all its instances and its stop event at
// once, and an instance's I/O can always be cancelled.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_INSTANCE_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_INSTANCE_H_

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "pipe/line_splitter.h"

namespace cash_changer_sim {

class PipeInstance {
 public:
  // Gives the answer line (without its end) for a request line or a line too long.
  using Handler = std::function<std::string(const LinePiece&)>;

  // A new instance of the pipe `name` (`name_index` tells the server's names apart), of bytes,
  // local clients only, with `security`. The first instance of a name is made with
  // FILE_FLAG_FIRST_PIPE_INSTANCE. Null, with *error the system's code, when it cannot be made.
  static std::unique_ptr<PipeInstance> Make(const std::wstring& name, size_t name_index,
                                            bool first, SECURITY_ATTRIBUTES* security,
                                            DWORD* error);
  // Needs the instance quiet (Cancel returned true): the kernel writes to its buffers until then.
  ~PipeInstance();
  PipeInstance(const PipeInstance&) = delete;
  PipeInstance& operator=(const PipeInstance&) = delete;

  size_t name_index() const { return name_index_; }
  HANDLE event() const { return event_; }
  // Whether the I/O started last has ended (the event is set).
  bool Ready() const;
  bool listening() const { return state_ == State::kListening; }

  // Waits for a client. False when the instance cannot (it is broken).
  bool Listen();
  // Carries on once Ready: a client that came is read from; the lines read are handed to
  // `handler` and its answers written; once written, the next bytes are read. False when the
  // connection is over (the client went, or the instance broke).
  bool Continue(const Handler& handler);
  // Drops the client and its partial line and waits for the next client. False when broken.
  bool Relisten();
  // Cancels the I/O in progress and waits, up to a second, for it to end. True when the
  // instance is quiet; an instance that is not must never be freed.
  bool Cancel();

 private:
  enum class State { kIdle, kListening, kReading, kWriting };

  PipeInstance(HANDLE pipe, HANDLE event, size_t name_index);
  // Before an overlapped call: a fresh OVERLAPPED on the instance's event, which is reset, and
  // the state the call puts the instance in.
  void Prepare(State state);
  // Right after ReadFile or WriteFile returned `done`: whether the I/O is under way (it ended at
  // once or is pending); the instance is idle when not.
  bool Began(BOOL done);
  bool StartRead();
  bool StartWrite();

  HANDLE pipe_;
  HANDLE event_;
  const size_t name_index_;
  State state_ = State::kIdle;
  bool connected_at_once_ = false;  // a client came before ConnectNamedPipe was called
  bool io_started_ = false;         // the kernel may use overlapped_ and buffer_ until it ends
  OVERLAPPED overlapped_ = {};
  char buffer_[4096];
  LineSplitter splitter_;
  std::string out_;  // answers not yet written; unchanged while a write is in progress
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_PIPE_INSTANCE_H_
