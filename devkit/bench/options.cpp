// Reading the command line.
#include "options.h"

#include <windows.h>

#include <cwchar>

#include "message_text.h"

namespace torvane_bench {
namespace {

// A whole number from 1 to `limit` - 1.
bool ReadCount(const wchar_t* text, long limit, long* value) {
  wchar_t* end = nullptr;
  const long number = std::wcstol(text, &end, 10);
  // `end` has not moved when there are no digits ("" or "abc") and stops early on trailing text
  // ("12x" stops at the x). A number too large for long comes back from wcstol as LONG_MAX, which
  // is not below any limit passed here, so overflow is refused by the same test.
  if (end == text || *end != L'\0' || number < 1 || number >= limit) return false;
  *value = number;
  return true;
}

}  // namespace

// The defaults are written out by hand here and have to be kept in step with the initial values in
// Options.
const char* UsageText() {
  return "Usage: torvane-bench [--json] [--calls N] [--rounds N] [--events N] [--traces FILE]\n"
         "                     [--machine TEXT]\n"
         "Runs the plugin in the engine stand-in against the simulated cash changer and reports:\n"
         "every method beside its floor (calls delivered at once), what the engine's posted\n"
         "delivery adds, both modes (the control on the platform thread and on the device thread:\n"
         "per call, the hand-over, and a 10 ms timer on the platform thread during a 2 s dispense\n"
         "and a 5 s claim), paying out with a slow device, the memory over a long run, events on\n"
         "both paths, and the replies without a control (20000 calls of each).\n"
         "  --json          the report as JSON instead of text\n"
         "  --calls N       calls in the memory run (default 1000000)\n"
         "  --rounds N      rounds of the method round per timed part, in each mode (default 300)\n"
         "  --events N      events per burst (default 100000)\n"
         "  --traces FILE   where the plugin's trace lines go (default bench-traces.txt)\n"
         "  --machine TEXT  the machine as its host describes it, for the report\n"
         "  --help          this text\n"
         "A short run: --calls 20000 --rounds 20 --events 5000 (under a minute; the slow device\n"
         "calls alone take about 40 s).\n";
}

// Options are written as they are read, so a repeated option keeps its last value and a failure
// leaves the earlier ones set. --help does not end the reading: a bad option after it still fails.
bool ParseOptions(int argc, wchar_t** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring option = argv[i];
    const std::string name = sim_pipe::Utf8Text(option);
    if (option == L"--json") {
      options->json = true;
      continue;
    }
    if (option == L"--help" || option == L"-h") {
      options->help = true;
      continue;
    }
    const bool takes_value = option == L"--traces" || option == L"--machine" ||
                             option == L"--calls" || option == L"--rounds" ||
                             option == L"--events";
    // Tested before the value is looked for, so that an unknown option at the end of the line is
    // reported as unknown and not as lacking a value.
    if (!takes_value) {
      *error = "unknown option " + name +
               "; options: --json --calls N --rounds N --events N --traces FILE --machine TEXT "
               "--help";
      return false;
    }
    if (i + 1 >= argc) {
      *error = name + " needs a value";
      return false;
    }
    // Whatever comes next is the value, even when it looks like an option: "--traces --json" names
    // the file "--json", while "--calls --json" is refused as a number.
    const wchar_t* value = argv[++i];
    long number = 0;
    if (option == L"--traces") {
      options->traces = value;
    } else if (option == L"--machine") {
      options->machine = sim_pipe::Utf8Text(value);
    } else {
      // The limits are exclusive: --rounds takes 1 to 999999 and --events 1 to 99999999, so both
      // fit the casts to int below.
      const long limit = option == L"--calls" ? 2147483647L
                         : option == L"--rounds" ? 1000000L
                                                 : 100000000L;
      if (!ReadCount(value, limit, &number)) {
        *error = name + " needs a whole number from 1 to " + std::to_string(limit - 1) +
                 ", got \"" + sim_pipe::Utf8Text(value) + "\"";
        return false;
      }
      if (option == L"--calls") options->calls = number;
      if (option == L"--rounds") options->rounds = static_cast<int>(number);
      if (option == L"--events") options->events = static_cast<int>(number);
    }
  }
  return true;
}

}  // namespace torvane_bench
