// Cutting lines out of a connection's bytes, within the limit.
#include "pipe/line_splitter.h"

namespace cash_changer_sim {

void LineSplitter::Feed(std::string_view bytes, std::vector<LinePiece>* pieces) {
  // One byte beyond the limit is held, for the "\r" of a "\r\n" line end.
  const size_t held_limit = limit_ + 1;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    const std::string_view part = bytes.substr(0, end);
    if (skipping_) {
      // The rest of a line that was too long: nothing is kept.
    } else if (held_.size() + part.size() <= held_limit) {
      held_.append(part);
    } else {
      held_.append(part.substr(0, held_limit - held_.size()));
      held_.resize(limit_);
      pieces->push_back(LinePiece{LinePiece::Kind::kTooLong, std::move(held_)});
      held_.clear();
      skipping_ = true;
    }
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
    if (skipping_) {
      skipping_ = false;
      continue;
    }
    if (!held_.empty() && held_.back() == '\r') held_.pop_back();
    LinePiece piece{LinePiece::Kind::kLine, std::move(held_)};
    held_.clear();
    if (piece.text.size() > limit_) {
      piece.kind = LinePiece::Kind::kTooLong;
      piece.text.resize(limit_);
    }
    pieces->push_back(std::move(piece));
  }
}

void LineSplitter::Reset() {
  held_.clear();
  skipping_ = false;
}

}  // namespace cash_changer_sim
