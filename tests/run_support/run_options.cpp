/*
 * Turns the process's own command line into a run's count and seed. ReadRunOptions splits the line
 * afresh, so it needs nothing from main, and passes over arguments it does not know, GoogleTest's
 * flags among them. ParseWhole checks each value, and FreshSeed supplies a seed when none was
 * accepted.
 */
#include "run_options.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cwchar>
#include <string>

namespace run_support {
namespace {

bool ParseWhole(const std::wstring& text, uint64_t* value) {
  if (text.empty()) return false;
  uint64_t parsed = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return false;
    const uint64_t digit = static_cast<uint64_t>(c - L'0');
    // Tests before multiplying, since unsigned overflow would wrap silently. After
    // 1844674407370955161 a digit 5 still fits, giving UINT64_MAX; a digit 6 lowers the bound to
    // 1844674407370955160 and is refused.
    if (parsed > (UINT64_MAX - digit) / 10) return false;
    parsed = parsed * 10 + digit;
  }
  *value = parsed;
  return true;
}

// A seed nobody chose: the clock, the process and the thread, mixed.
uint64_t FreshSeed() {
  LARGE_INTEGER counter = {};
  ::QueryPerformanceCounter(&counter);
  uint64_t seed = static_cast<uint64_t>(counter.QuadPart) ^ (uint64_t{::GetCurrentProcessId()} << 32) ^
                  ::GetTickCount64() ^ (uint64_t{::GetCurrentThreadId()} << 48);
  seed = (seed ^ (seed >> 33)) * 0xFF51AFD7ED558CCDull;
  seed = (seed ^ (seed >> 33)) * 0xC4CEB9FE1A85EC53ull;
  return (seed ^ (seed >> 33)) % 1000000000000ull;  // short enough to type back
}

}  // namespace

RunOptions ReadRunOptions(uint64_t default_count) {
  RunOptions options;
  options.count = default_count;
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  for (int i = 1; arguments != nullptr && i < count; ++i) {
    std::wstring argument = arguments[i];
    std::wstring value;
    bool has_value = false;
    for (const wchar_t* name : {L"--count", L"--seed"}) {
      const std::wstring prefix = std::wstring(name) + L"=";
      if (argument == name && i + 1 < count) {
        // Steps past the value too, so the loop does not read it as an option.
        value = arguments[++i];
        has_value = true;
      } else if (argument.compare(0, prefix.size(), prefix) == 0) {
        value = argument.substr(prefix.size());
        has_value = true;
      } else {
        continue;
      }
      // Drops any "=value" part, so that the comparison below matches both spellings.
      argument = name;
      break;
    }
    if (!has_value) continue;
    uint64_t parsed = 0;
    if (!ParseWhole(value, &parsed)) {
      ADD_FAILURE() << "not a whole number for an option of the command line";
      continue;
    }
    if (argument == L"--count") {
      options.count = parsed;
    } else {
      options.seed = parsed;
      options.seed_given = true;
    }
  }
  if (arguments != nullptr) ::LocalFree(arguments);
  // Decided by the flag and not by the value, so "--seed 0" is kept as a real seed.
  if (!options.seed_given) options.seed = FreshSeed();
  return options;
}

}  // namespace run_support
