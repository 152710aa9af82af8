/*
 * Reads the run's size and seed from the process's own command line, and makes up a seed when none
 * was given. Arguments it does not know are passed over, so GoogleTest's flags may stand among
 * them.
 */
#include "run_options.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>

namespace sim_run {
namespace {

bool ParseWhole(const std::wstring& text, uint64_t* value) {
  // Nineteen digits stay below 10^19, which fits in 64 bits, so the loop cannot overflow.
  if (text.empty() || text.size() > 19) return false;
  uint64_t parsed = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    parsed = parsed * 10 + static_cast<uint64_t>(c - L'0');
  }
  *value = parsed;
  return true;
}

// A seed nobody chose, short enough to type back.
uint64_t FreshSeed() {
  LARGE_INTEGER counter = {};
  ::QueryPerformanceCounter(&counter);
  uint64_t seed = static_cast<uint64_t>(counter.QuadPart) ^
                  (static_cast<uint64_t>(::GetCurrentProcessId()) << 32);
  seed = (seed ^ (seed >> 33)) * 0xFF51AFD7ED558CCDull;
  seed = (seed ^ (seed >> 33)) * 0xC4CEB9FE1A85EC53ull;
  // The remainder keeps the seed to nine digits at most.
  return (seed ^ (seed >> 33)) % 1000000000ull;
}

}  // namespace

RunOptions ReadRunOptions(uint64_t default_count) {
  RunOptions options;
  options.count = default_count;
  bool seed_given = false;
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  for (int i = 1; arguments != nullptr && i < count; ++i) {
    const std::wstring argument = arguments[i];
    for (const wchar_t* name : {L"--count", L"--seed"}) {
      const std::wstring prefix = std::wstring(name) + L"=";
      std::wstring value;
      if (argument == name && i + 1 < count) {
        // In the form "--count 50" the value is the next argument; moving i past it keeps it from
        // being read as an option itself.
        value = arguments[++i];
      } else if (argument.compare(0, prefix.size(), prefix) == 0) {
        value = argument.substr(prefix.size());
      } else {
        continue;
      }
      uint64_t parsed = 0;
      if (!ParseWhole(value, &parsed)) {
        // Does not end the loop, so later options are still read.
        ADD_FAILURE() << "not a whole number after an option of the command line";
      } else if (std::wstring(name) == L"--count") {
        options.count = parsed;
      } else {
        options.seed = parsed;
        seed_given = true;
      }
      break;
    }
  }
  if (arguments != nullptr) ::LocalFree(arguments);
  // A flag decides this rather than a zero seed, so "--seed 0" is kept as given.
  if (!seed_given) options.seed = FreshSeed();
  return options;
}

}  // namespace sim_run
