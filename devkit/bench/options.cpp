// Reading the command line.
#include "options.h"

#include <windows.h>

#include <cwchar>

#include "message_text.h"

namespace torvane_bench {
namespace {

// Reads the arguments as pairs of option and value, with --json the one option that stands alone.
// ReadCount takes a number only if the whole text is decimal and at least 1, so "12x" and "0" are
// refused. ParseOptions stops at the first argument it cannot use, and options set before that
// keep their new values.
bool ReadCount(const wchar_t* text, long* value) {
  wchar_t* end = nullptr;
  const long number = std::wcstol(text, &end, 10);
  if (end == text || *end != L'\0' || number < 1) return false;
  *value = number;
  return true;
}

}  // namespace

bool ParseOptions(int argc, wchar_t** argv, Options* options, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring option = argv[i];
    if (option == L"--json") {
      options->json = true;
      continue;
    }
    // Tested before the name is known, hence a message that covers both cases.
    if (i + 1 >= argc) {
      *error = "an option is missing its value, or is unknown";
      return false;
    }
    const wchar_t* value = argv[++i];
    long number = 0;
    if (option == L"--traces") {
      options->traces = value;
    } else if (option == L"--machine") {
      options->machine = sim_pipe::Utf8Text(value);
    } else if (option == L"--calls" && ReadCount(value, &number)) {
      options->calls = number;
    } else if (option == L"--rounds" && ReadCount(value, &number) && number < 1000000) {
      // The bound in the condition keeps the cast to int exact; a number beyond it falls through
      // to the error below.
      options->rounds = static_cast<int>(number);
    } else if (option == L"--events" && ReadCount(value, &number) && number < 100000000) {
      options->events = static_cast<int>(number);
    } else {
      *error = "unknown option or bad number; options: --json --calls N --rounds N --events N "
               "--traces FILE --machine TEXT";
      return false;
    }
  }
  return true;
}

}  // namespace torvane_bench
