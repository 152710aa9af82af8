// The benchmark's command line:
//   --json            the report as JSON instead of text
//   --calls N         calls in the memory run (default 1000000)
//   --rounds N        rounds of the method round per timed part, in each mode (default 300)
//   --events N        events per burst (default 100000)
//   --traces FILE     where the plugin's trace lines go (default bench-traces.txt)
//   --machine TEXT    the machine as its host describes it, for the report
//   --help            the options
#ifndef DEVKIT_BENCH_OPTIONS_H_
#define DEVKIT_BENCH_OPTIONS_H_

#include <string>

namespace torvane_bench {

struct Options {
  bool json = false;
  bool help = false;
  long calls = 1000000;
  int rounds = 300;
  int events = 100000;
  std::wstring traces = L"bench-traces.txt";
  std::string machine;
};

// False with *error, which names the option, for an unknown option, a missing value or a bad
// number.
bool ParseOptions(int argc, wchar_t** argv, Options* options, std::string* error);

// The text of --help.
const char* UsageText();

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_OPTIONS_H_
