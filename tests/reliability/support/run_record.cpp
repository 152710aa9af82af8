/*
 * Builds on RunFigures by putting the case number into each failure and by following its head with
 * figures from two sorted maps, so a name never counted is left out instead of showing 0.
 */
#include "run_record.h"

#include <utility>

namespace reliability {

RunRecord::RunRecord(std::string run, const run_support::RunOptions& options)
    : RunFigures("reliability", std::move(run), options) {}

void RunRecord::Fail(uint64_t case_index, const std::string& what) {
  Keep(", case " + std::to_string(case_index), what);
}

std::string RunRecord::FiguresLine() const {
  std::string line = Head();
  for (const auto& count : counts_) line += " " + count.first + "=" + std::to_string(count.second);
  for (const auto& value : values_) line += " " + value.first + "=" + value.second;
  return line;
}

void RunRecord::Report(HANDLE console) const { ReportWith(console, FiguresLine()); }

}  // namespace reliability
