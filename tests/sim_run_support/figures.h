// Figures: what one run against the simulator found — its size, seed, failures (the first 20 kept
// in full) and the named figures it measured (events, memory…) — and the one line that reports
// them, "[figures] <run> cases=… seed=… failures=… seconds=… name=value…", which CI output and
// a report collect with grep. Failures are kept while the trace file holds the process's output and
// handed to GoogleTest by Report, once the console is back.
#ifndef TORVANE_TESTS_SIM_RUN_SUPPORT_FIGURES_H_
#define TORVANE_TESTS_SIM_RUN_SUPPORT_FIGURES_H_

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "run_figures.h"
#include "run_options.h"

namespace sim_run {

class Figures : public run_support::RunFigures {
 public:
  Figures(std::string run, const run_support::RunOptions& options);

  void Fail(const std::string& what);
  // A failure when `ok` is false; returns `ok`.
  bool Check(bool ok, const std::string& what);
  // Fail, for the checks of the runner code the benchmark shares (devkit_runner::EventTally).
  std::function<void(const std::string&)> Sink() {
    return [this](const std::string& what) { Fail(what); };
  }
  // A figure, in the order first set; setting it again replaces its value.
  void Set(const std::string& name, const std::string& value);
  void Set(const std::string& name, uint64_t value) { Set(name, std::to_string(value)); }
  void Add(const std::string& name, uint64_t amount);

  // The head, then the figures in the order first set.
  std::string Line() const;
  // Writes the line to `console` and hands the kept failures to GoogleTest.
  void Report(HANDLE console = INVALID_HANDLE_VALUE) const;

 private:
  std::vector<std::pair<std::string, std::string>> figures_;
};

// A memory size as a whole number of KiB, for a figures line.
std::string Kib(size_t bytes);

}  // namespace sim_run

#endif  // TORVANE_TESTS_SIM_RUN_SUPPORT_FIGURES_H_
