// What the spine's test programs share: the two lines every call starts with, the warnings the
// Flutter wrapper writes when a call is answered twice or not at all, and HRESULTs as text.
#ifndef TORVANE_TESTS_PLUGIN_SPINE_SPINE_TEST_UTIL_H_
#define TORVANE_TESTS_PLUGIN_SPINE_SPINE_TEST_UTIL_H_

#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "plugin_session.h"

namespace torvane_test {

// The lines the wrapper writes to standard error for a result destroyed without a reply, or
// answered a second time.
inline std::vector<std::string> WrapperWarnings(const std::vector<std::string>& err_lines) {
  std::vector<std::string> warnings;
  for (const std::string& line : err_lines) {
    if (line.find("Failed to respond") != std::string::npos ||
        line.find("Only one of Success") != std::string::npos) {
      warnings.push_back(line);
    }
  }
  return warnings;
}

// HRESULTs compared as text, so that a failure shows them in hex.
inline std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SPINE_SPINE_TEST_UTIL_H_
