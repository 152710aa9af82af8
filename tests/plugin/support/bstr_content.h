// TextOf: the whole text a BSTR holds, SysStringLen characters with embedded NULs kept; a null
// BSTR holds the empty text.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_BSTR_CONTENT_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_BSTR_CONTENT_H_

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace torvane_test {

inline std::wstring TextOf(BSTR text) {
  return text == nullptr ? std::wstring() : std::wstring(text, ::SysStringLen(text));
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_BSTR_CONTENT_H_
