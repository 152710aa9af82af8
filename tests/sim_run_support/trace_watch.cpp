/*
 * Takes the newly written text once per look and works out the warnings, the line count and the
 * dropped-event sum from that one copy.
 */
#include "trace_watch.h"

#include "reply_checks.h"

namespace sim_run {
namespace {
constexpr uint64_t kLinesBeforeEmptying = 200000;
}  // namespace

void TraceWatch::Look(const std::string& when) {
  const std::string text = file_.TakeNew();
  const std::string warning = WrapperWarning(text);
  figures_.Check(warning.empty(), when + ": " + warning);
  const size_t lines = LineCount(text);
  lines_ += lines;
  lines_in_file_ += lines;
  const PrefixedLines drops = CountPrefixed(text, kDroppedLine);
  drop_lines_ += drops.lines;
  dropped_ += drops.sum;
  if (lines_in_file_ > kLinesBeforeEmptying) {
    file_.Empty();
    // Only the per-file count restarts; lines_ keeps the run's total.
    lines_in_file_ = 0;
  }
}

}  // namespace sim_run
