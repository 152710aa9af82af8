// Running a session's lines: each line parsed and carried out (a call, a sim action, a wait,
// help), the platform thread pumped after it so that events are delivered, everything printed,
// and the lines in error counted. `wait EVENT` takes one event of that name that no earlier wait
// took, however long ago it arrived.
#ifndef DEVKIT_CLI_RUNNER_H_
#define DEVKIT_CLI_RUNNER_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "line_parser.h"
#include "line_reader.h"
#include "output.h"
#include "session.h"

namespace torvane_cli {

// Lines longer than this are errors (their rest is skipped).
constexpr size_t kMaxLineLength = 1024 * 1024;

class Runner {
 public:
  Runner(Session* session, Output* output) : session_(session), output_(output) {}

  // Runs every line from `reader`; shows the prompt before each when `prompt`.
  void Run(LineReader* reader, bool prompt);

  // Runs one line, numbered `number` in messages. False after `quit`.
  bool RunLine(size_t number, std::string_view line);

  // How many lines were errors.
  size_t errors() const { return errors_; }

 private:
  void Error(size_t number, const std::string& message);
  void Call(const ParsedLine& line);
  void Sim(size_t number, const ParsedLine& line);
  void Wait(size_t number, const ParsedLine& line);
  void Help();
  // Pumps, then prints and counts the events that have arrived.
  void DeliverEvents();
  // Whether an event named `name` is there for a wait to take (and takes it).
  bool TakeEvent(const std::string& name);

  Session* session_;
  Output* output_;
  size_t errors_ = 0;
  std::map<std::string, size_t> arrived_;
  std::map<std::string, size_t> taken_;
};

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_RUNNER_H_
