// Writing the session's lines to the kept standard output.
#include <io.h>

#include "output.h"

namespace torvane_cli {

void LineSink::Text(const std::string& text) {
  after_prompt_ = !text.empty() && text.back() != '\n';
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    unsigned int chunk = left > 0x10000000u ? 0x10000000u : static_cast<unsigned int>(left);
    int written = ::_write(fd_, data, chunk);
    if (written <= 0) return;  // the reader went away; the session goes on
    data += written;
    left -= static_cast<size_t>(written);
  }
}

void LineSink::Line(const std::string& text) {
  Text(after_prompt_ ? "\n" + text + "\n" : text + "\n");
}

}  // namespace torvane_cli
