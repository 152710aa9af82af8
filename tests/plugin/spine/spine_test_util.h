// What the spine's test programs share: HRESULTs as text.
#ifndef TORVANE_TESTS_PLUGIN_SPINE_SPINE_TEST_UTIL_H_
#define TORVANE_TESTS_PLUGIN_SPINE_SPINE_TEST_UTIL_H_

#include <windows.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "plugin_session.h"

namespace torvane_test {

// HRESULTs compared as text, so that a failure shows them in hex.
inline std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SPINE_SPINE_TEST_UTIL_H_
