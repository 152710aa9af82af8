// BSTRs in tests: TextOf, the whole text a BSTR holds (SysStringLen characters with embedded NULs
// kept; a null BSTR holds the empty text), and OwnedBstr, one the test owns and passes by address.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_BSTR_CONTENT_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_BSTR_CONTENT_H_

#include <windows.h>
#include <oleauto.h>

#include <string>

namespace torvane_test {

inline std::wstring TextOf(BSTR text) {
  return text == nullptr ? std::wstring() : std::wstring(text, ::SysStringLen(text));
}

// An owned BSTR for in/out arguments: whatever it holds when it goes, the one passed in or the one
// a callee stored in its place, is freed.
class OwnedBstr {
 public:
  // A null `text` gives a null BSTR.
  explicit OwnedBstr(const wchar_t* text)
      : value_(text == nullptr ? nullptr : ::SysAllocString(text)) {}
  ~OwnedBstr() { ::SysFreeString(value_); }
  OwnedBstr(const OwnedBstr&) = delete;
  OwnedBstr& operator=(const OwnedBstr&) = delete;

  BSTR* address() { return &value_; }
  BSTR get() const { return value_; }
  std::wstring text() const { return TextOf(value_); }

 private:
  BSTR value_;
};

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_BSTR_CONTENT_H_
