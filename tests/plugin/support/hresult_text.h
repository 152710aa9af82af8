// HRESULTs as text, "0x" and eight hex digits, so that a test compares them as text and a failure
// shows them in hex.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_HRESULT_TEXT_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_HRESULT_TEXT_H_

#include <windows.h>

#include <cstdio>
#include <string>

namespace torvane_test {

inline std::string Hex(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_HRESULT_TEXT_H_
