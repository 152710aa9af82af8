// Trace lines written again, timed.
#include "trace_cost.h"

#include <cstdio>

#include "clock.h"

namespace torvane_bench {

// Times the writing of the lines to standard error, joining each with its line end first so that
// both go out in a single fwrite.
double WriteTraceLines(const std::vector<std::string>& lines) {
  const double start = NowMicroseconds();
  for (const std::string& text : lines) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  return NowMicroseconds() - start;
}

}  // namespace torvane_bench
