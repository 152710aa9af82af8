// RunRecord: what one reliability run found — its seed, how many cases it ran, its failures (the
// first 20 kept in full, each with its case number), named counts and values, and how long it took
// — and the one figures line that reports it,
// "[reliability] <run> cases=… seed=… failures=… seconds=… …", which a report collects with grep.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_RUN_RECORD_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_RUN_RECORD_H_

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

#include "run_figures.h"
#include "run_options.h"

namespace reliability {

class RunRecord : public run_support::RunFigures {
 public:
  RunRecord(std::string run, const run_support::RunOptions& options);

  void Fail(uint64_t case_index, const std::string& what);
  void Count(const std::string& name, uint64_t amount = 1) { counts_[name] += amount; }
  // A figure that is a value, not a count (a memory size, say); printed as given.
  void Set(const std::string& name, const std::string& value) { values_[name] = value; }

  // The head, then the counts and the values, each by name.
  std::string FiguresLine() const;
  // Writes the figures line to `console` and hands every kept failure to GoogleTest (call it once
  // GoogleTest's output goes to the console again).
  void Report(HANDLE console = INVALID_HANDLE_VALUE) const;

 private:
  std::map<std::string, uint64_t> counts_;
  std::map<std::string, std::string> values_;
};

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_RUN_RECORD_H_
