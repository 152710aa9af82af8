// Running a session's lines: each line parsed and carried out (a call, a sent call, a sim action,
// a wait, help), the platform thread pumped after it so that events and the replies of sent calls
// are delivered, everything printed, and the lines in error counted. `wait EVENT` takes one event
// of that name that no earlier wait took, however long ago it arrived.
//
// The end (of the input, `quit`, or a Ctrl-C): the replies of sent calls still in flight are
// awaited, kEndWaitMs in all; a call still without one is an error of its line. After a Ctrl-C no
// further line runs, a wait ends at once, and the session says it was interrupted, after which
// call.
#ifndef DEVKIT_CLI_RUNNER_H_
#define DEVKIT_CLI_RUNNER_H_

#include <flutter/encodable_value.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "line_input.h"
#include "line_parser.h"
#include "output.h"
#include "session.h"

namespace torvane_cli {

// Lines longer than this are errors (their rest is skipped).
constexpr size_t kMaxLineLength = 1024 * 1024;

// How long the end of a session waits, in all, for the replies of sent calls.
constexpr DWORD kEndWaitMs = 10000;

class Runner {
 public:
  // `interrupt`, when not null, is signalled to stop the session (InterruptRequested tells).
  Runner(Session* session, Output* output, HANDLE interrupt)
      : session_(session), output_(output), interrupt_(interrupt) {}

  // Runs every line from `input`, shows the prompt before each when `prompt`, then ends the
  // session (Finish).
  void Run(LineInput* input, bool prompt);

  // Runs one line, numbered `number` in messages. False after `quit`.
  bool RunLine(size_t number, std::string_view line);

  // Awaits the sent calls' replies and, when interrupted, says so.
  void Finish();

  // How many lines were errors.
  size_t errors() const { return errors_; }
  // Whether the session was interrupted.
  bool interrupted() const;

 private:
  // A sent call whose reply has not been printed yet.
  struct InFlight {
    size_t id;
    size_t line;
    std::string method;
    bool has_arguments;
    flutter::EncodableValue arguments;
    int64_t message;  // the engine's id
  };

  // The next line of the input (false at its end, or when interrupted), delivering events and
  // replies while it waits.
  bool NextLine(LineInput* input, bool prompt, std::string* line, bool* too_long);
  void Error(size_t number, const std::string& message);
  void Call(const ParsedLine& line);
  void Send(size_t number, const ParsedLine& line);
  void Sim(size_t number, const ParsedLine& line);
  void Wait(size_t number, const ParsedLine& line);
  void Help();
  // Pumps, then prints the replies of sent calls that arrived and the events; true when it
  // printed anything.
  bool DeliverEvents();
  bool PrintArrivedReplies();
  // Whether an event named `name` is there for a wait to take (and takes it).
  bool TakeEvent(const std::string& name);

  Session* session_;
  Output* output_;
  HANDLE interrupt_;
  size_t errors_ = 0;
  size_t calls_ = 0;
  // The last call whose reply was printed.
  std::string last_replied_;
  std::vector<InFlight> in_flight_;
  std::map<std::string, size_t> arrived_;
  std::map<std::string, size_t> taken_;
};

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_RUNNER_H_
