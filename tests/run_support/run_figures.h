// RunFigures: what every seeded run reports in its one figures line — its tag and name, how many
// cases it ran, its seed, its failures (the first 20 kept in full) and how long it took — as the
// line's head, "[<tag>] <run> cases=… seed=… failures=… seconds=…", to which the run adds its own
// name=value figures. Failures are kept while the trace file holds the process's output and handed
// to GoogleTest once the console is back, each naming the seed that replays it.
#ifndef TORVANE_TESTS_RUN_SUPPORT_RUN_FIGURES_H_
#define TORVANE_TESTS_RUN_SUPPORT_RUN_FIGURES_H_

#include <windows.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "run_options.h"

namespace run_support {

class RunFigures {
 public:
  RunFigures(std::string tag, std::string run, const RunOptions& options);

  void SetCases(uint64_t cases) { cases_ = cases; }

  uint64_t failures() const { return failures_; }
  uint64_t seed() const { return seed_; }
  double Seconds() const;

 protected:
  // Counts a failure and keeps it when fewer than 20 are kept; `where` follows the run's name in
  // its report (", case 12", say, or nothing).
  void Keep(std::string where, std::string what);
  // "[<tag>] <run> cases=… seed=… failures=… seconds=…".
  std::string Head() const;
  // Writes `line` to `console` and hands every kept failure to GoogleTest.
  void ReportWith(HANDLE console, const std::string& line) const;

 private:
  std::string tag_;
  std::string run_;
  uint64_t seed_;
  uint64_t cases_ = 0;
  uint64_t failures_ = 0;
  std::vector<std::pair<std::string, std::string>> kept_;
  LARGE_INTEGER start_ = {};
};

}  // namespace run_support

#endif  // TORVANE_TESTS_RUN_SUPPORT_RUN_FIGURES_H_
