// The session's input read on a thread of its own, so that the platform thread never blocks in a
// read: while it waits for the next line it still delivers events and replies, and a Ctrl-C ends
// the wait at once (a read of a console cannot be cancelled from another thread under Wine; the
// reading thread is left to the process's end instead).
#ifndef DEVKIT_CLI_LINE_INPUT_H_
#define DEVKIT_CLI_LINE_INPUT_H_

#include <windows.h>

#include <cstddef>
#include <memory>
#include <string>

namespace torvane_cli {

class LineInput {
 public:
  // Starts reading lines (LineReader's, up to `max_length` bytes) from `fd`, which stays open.
  // `on_request`: read a line only when Take has found none (a console, where a read that is
  // under way while the session prints would edit the line being printed); otherwise a few
  // lines are read ahead.
  LineInput(int fd, size_t max_length, bool on_request);
  // Stops the reading thread when it waits for room; one blocked in a read ends with the process.
  ~LineInput();
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  enum class Taken { kLine, kEnd, kNothingYet };
  // The next line when one has been read (*line, *too_long as LineReader::Next gives them), the
  // end of the input, or nothing yet.
  Taken Take(std::string* line, bool* too_long);

  // Signalled while Take has a line or the end to give.
  HANDLE ready() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_LINE_INPUT_H_
