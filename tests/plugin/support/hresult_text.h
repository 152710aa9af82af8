// HRESULTs as text, "0x" and eight hex digits (devkit_support's), so that a test compares them as
// text and a failure shows them in hex.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_HRESULT_TEXT_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_HRESULT_TEXT_H_

#include <windows.h>

#include <string>

#include "devkit_support/hresult_text.h"

namespace torvane_test {

inline std::string Hex(HRESULT hr) { return devkit_support::HresultText(hr); }

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_HRESULT_TEXT_H_
