// What the session prints on standard output: one line per call (with its reply), per event, per
// sim action and per line in error, readable for a person or as JSON Lines (--json).
//
// Order: a line's own output comes first — the call with its reply, or the sim action with its
// answer — followed by the events that the plugin sent while that line ran and in the pump after
// it, in the order sent. A `send` line prints that its call was sent; the reply prints when it
// arrives, before the events that came with it. A `wait` is printed when it starts (readable
// form), and the events are printed under it as they arrive.
#ifndef DEVKIT_CLI_OUTPUT_H_
#define DEVKIT_CLI_OUTPUT_H_

#include <flutter/encodable_value.h>

#include <cstddef>
#include <cstdint>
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
  // A line printed while a prompt waits for input starts on a line of its own.
  void Line(const std::string& text);
  // `text` as it is (a prompt).
  void Text(const std::string& text);
  // The line typed at the prompt was taken: the terminal has ended it.
  void PromptAnswered() { after_prompt_ = false; }

 private:
  int fd_;
  bool after_prompt_ = false;
};

// A simulator found running in a process (`torvane sim list`).
struct ListedSimulator {
  unsigned long process_id = 0;
  std::string executable;  // UTF-8
  bool shared = false;     // it also answers on the shared name
  bool answered = false;
  std::string state_json;  // its answer to "state", when it answered
  std::string error;       // why not, when it did not
};

class Output {
 public:
  virtual ~Output() = default;
  // A method call: its name, its arguments (null: none), its number in the session (every call
  // counts, from 1) and its reply.
  virtual void Call(const std::string& method, const flutter::EncodableValue* arguments,
                    size_t id, const Reply& reply) = 0;
  // A call of a `send` line, posted without waiting.
  virtual void Sent(const std::string& method, const flutter::EncodableValue* arguments,
                    size_t id) = 0;
  // The reply to a sent call, when it arrives.
  virtual void SentReply(const std::string& method, const flutter::EncodableValue* arguments,
                         size_t id, const Reply& reply) = 0;
  // A `wait` line as it starts: for an event (empty `event`: for a time) of at most `ms`.
  virtual void Wait(const std::string& event, uint32_t ms) = 0;
  // The session was interrupted; `after` is the last call whose reply was printed (empty: none).
  virtual void Interrupted(const std::string& after) = 0;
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
  // The prompt of an interactive session, and the end of it (the typed line was taken).
  virtual void Prompt() = 0;
  virtual void PromptAnswered() = 0;
  // One line of `torvane sim list`.
  virtual void Listed(const ListedSimulator& simulator) = 0;
};

std::unique_ptr<Output> MakeJsonOutput(LineSink sink);
std::unique_ptr<Output> MakeReadableOutput(LineSink sink);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_OUTPUT_H_
