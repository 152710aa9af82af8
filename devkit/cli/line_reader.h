// Reading a session's lines from a C runtime descriptor (a script file, a pipe or a console),
// byte for byte: any bytes, a line end of "\n" or "\r\n", a last line without one, and lines
// longer than a limit, whose rest is skipped. Reads return as soon as a line is complete, so an
// interactive session answers each line as it is typed.
#ifndef DEVKIT_CLI_LINE_READER_H_
#define DEVKIT_CLI_LINE_READER_H_

#include <cstddef>
#include <string>
#include <vector>

namespace torvane_cli {

class LineReader {
 public:
  // Reads from `fd`, which the caller keeps open. Lines longer than `max_length` bytes are cut
  // there.
  LineReader(int fd, size_t max_length);

  // The next line without its line end. False at the end of the input (or a read error) with no
  // line left. *too_long tells that the line was longer than the limit: *line then holds its
  // first max_length bytes, and the rest of it was read and dropped.
  bool Next(std::string* line, bool* too_long);

 private:
  // Refills the buffer; false at the end of the input.
  bool Fill();

  int fd_;
  size_t max_length_;
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool at_end_ = false;
};

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_LINE_READER_H_
