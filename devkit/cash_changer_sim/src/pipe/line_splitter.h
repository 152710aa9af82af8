// LineSplitter: the request lines of one pipe connection, cut out of the bytes as they arrive.
// A line ends at "\n" (a "\r" before it is dropped); it may come in any number of pieces, and one
// piece may hold several lines. A line longer than the limit is reported once, as soon as it
// passes the limit, with its first bytes, and the rest of it, up to its "\n", is skipped: a
// connection never holds more than the limit. Any bytes are taken as they are (NUL included).
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_LINE_SPLITTER_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_LINE_SPLITTER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cash_changer_sim {

struct LinePiece {
  enum class Kind { kLine, kTooLong };
  Kind kind = Kind::kLine;
  // kLine: the line without its end; kTooLong: its first `limit` bytes.
  std::string text;
};

class LineSplitter {
 public:
  explicit LineSplitter(size_t limit) : limit_(limit) {}

  // Takes the next bytes; appends the lines they complete (and the news of a line too long).
  void Feed(std::string_view bytes, std::vector<LinePiece>* pieces);

  // Whether part of a line is held (or being skipped), waiting for its end.
  bool InLine() const { return !held_.empty() || skipping_; }

  // Forgets the partial line (the connection ended).
  void Reset();

 private:
  const size_t limit_;
  std::string held_;
  bool skipping_ = false;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_PIPE_LINE_SPLITTER_H_
