// What trace lines cost, for the floors: lines a call wrote to the trace file
// (devkit_runner::TraceFile, which the process's output goes to), written again as the plugin's
// trace helper writes them, to the same file.
#ifndef DEVKIT_BENCH_TRACE_COST_H_
#define DEVKIT_BENCH_TRACE_COST_H_

#include <string>
#include <vector>

namespace torvane_bench {

// Writes each line to standard error with its line end, one write and one flush per line, and
// returns the microseconds it took.
double WriteTraceLines(const std::vector<std::string>& lines);

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_TRACE_COST_H_
