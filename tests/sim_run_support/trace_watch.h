// TraceWatch: a run's look at what the process wrote to its TraceFile since the last look: the
// client wrapper's warnings (a second reply, a result dropped without one) are failures; the
// lines are counted, and so are the plugin's lines for a burst of events its queue dropped,
// "TorvanePlugin event queue full, events dropped: N", with their N added up. The file is emptied
// once it has grown large, so that a long run keeps it small.
#ifndef TORVANE_TESTS_SIM_RUN_SUPPORT_TRACE_WATCH_H_
#define TORVANE_TESTS_SIM_RUN_SUPPORT_TRACE_WATCH_H_

#include <cstdint>
#include <string>

#include "devkit_runner/trace_file.h"
#include "figures.h"

namespace sim_run {

// The plugin's line for a burst of dropped events, up to the number.
constexpr char kDroppedLine[] = "TorvanePlugin event queue full, events dropped: ";

class TraceWatch {
 public:
  TraceWatch(devkit_runner::TraceFile& file, Figures& figures) : file_(file), figures_(figures) {}

  // `when` names the moment in a failure.
  void Look(const std::string& when);

  uint64_t lines() const { return lines_; }
  uint64_t drop_lines() const { return drop_lines_; }
  uint64_t dropped() const { return dropped_; }

 private:
  devkit_runner::TraceFile& file_;
  Figures& figures_;
  uint64_t lines_ = 0;
  uint64_t lines_in_file_ = 0;
  uint64_t drop_lines_ = 0;
  uint64_t dropped_ = 0;
};

}  // namespace sim_run

#endif  // TORVANE_TESTS_SIM_RUN_SUPPORT_TRACE_WATCH_H_
