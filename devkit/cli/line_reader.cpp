// Line reading over _read, which returns what is available instead of waiting for a full buffer.
#include "line_reader.h"

#include <io.h>

namespace torvane_cli {

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}  // namespace

LineReader::LineReader(int fd, size_t max_length)
    : fd_(fd), max_length_(max_length), buffer_(kBufferSize) {}

bool LineReader::Fill() {
  if (at_end_) return false;
  int count = ::_read(fd_, buffer_.data(), static_cast<unsigned int>(buffer_.size()));
  // Zero is the end of the input and a negative count an error. Both set at_end_ for good, so
  // later calls do not read the descriptor again.
  if (count <= 0) {
    at_end_ = true;
    return false;
  }
  begin_ = 0;
  end_ = static_cast<size_t>(count);
  return true;
}

bool LineReader::Next(std::string* line, bool* too_long) {
  line->clear();
  *too_long = false;
  bool any = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) break;
    any = true;
    // A line may span several refills; each pass appends one piece of it.
    size_t newline = begin_;
    while (newline < end_ && buffer_[newline] != '\n') ++newline;
    // With a limit of 10, 8 bytes held and a piece of 5, room is 2: two bytes are kept and three
    // dropped.
    size_t room = line->size() < max_length_ ? max_length_ - line->size() : 0;
    size_t take = newline - begin_;
    if (take > room) {
      *too_long = true;
      take = room;
    }
    line->append(buffer_.data() + begin_, take);
    if (newline < end_) {
      begin_ = newline + 1;
      // Done on the whole line, since "\r" and "\n" may arrive in different reads.
      if (!*too_long && !line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    begin_ = end_;
  }
  if (!*too_long && !line->empty() && line->back() == '\r') line->pop_back();
  return any;
}

}  // namespace torvane_cli
