// What the session prints on standard output: one line per call (with its reply), per event, per
// sim action and per line in error, readable for a person or as JSON Lines (--json).
//
// Order: a line's own output comes first — the call with its reply, or the sim action with its
// answer — followed by the events that the plugin sent while that line ran and in the pump after
// it, in the order sent. During a `wait`, events are printed as they arrive.
#ifndef DEVKIT_CLI_OUTPUT_H_
#define DEVKIT_CLI_OUTPUT_H_

#include <flutter/encodable_value.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "session.h"

namespace torvane_cli {

// Writes whole lines to a C runtime descriptor, each with one write, so that nothing is held back
// in a buffer while the session waits.
class LineSink {
 public:
  explicit LineSink(int fd) : fd_(fd) {}
  // `text` and a "\n".
  void Line(const std::string& text);
  // `text` as it is (a prompt).
  void Text(const std::string& text);

 private:
  int fd_;
};

class Output {
 public:
  virtual ~Output() = default;
  // A method call: its name, its arguments (null: none) and its reply.
  virtual void Call(const std::string& method, const flutter::EncodableValue* arguments,
                    const Reply& reply) = 0;
  virtual void EventSent(const Event& event) = 0;
  // A sim action (the text after "sim", and its first word) and the simulator's answer.
  virtual void Sim(const std::string& request, const std::string& action,
                   const SimAnswer& answer) = 0;
  // A line that was not understood, a wait that timed out, a sim line without a simulator.
  virtual void LineError(size_t line_number, const std::string& message) = 0;
  // The lines of `help`, and the simulator's answer to its own `help` action (empty without one).
  virtual void Help(const std::vector<std::string>& lines, const std::string& sim_help_json) = 0;
  // A heading of the script ("## TEXT"), for a person.
  virtual void Heading(const std::string& text) = 0;
  // The prompt of an interactive session.
  virtual void Prompt() = 0;
};

std::unique_ptr<Output> MakeJsonOutput(LineSink sink);
std::unique_ptr<Output> MakeReadableOutput(LineSink sink);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_OUTPUT_H_
