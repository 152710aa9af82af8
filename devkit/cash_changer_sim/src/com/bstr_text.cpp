// UTF-8 and UTF-16 conversions through the Windows code page functions.
#include "com/bstr_text.h"

namespace cash_changer_sim {

// Converts between UTF-8 and UTF-16 by measuring first and then filling a string of that size.
// Lengths are passed explicitly throughout, so embedded NULs survive and no terminator is counted.
// Empty input returns early because the Windows functions treat a length of 0 as an error; a
// failed conversion also gives an empty string.
std::string Utf8FromWide(const wchar_t* text, size_t length) {
  if (text == nullptr || length == 0) return std::string();
  const int wide_length = static_cast<int>(length);
  const int size =
      ::WideCharToMultiByte(CP_UTF8, 0, text, wide_length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, wide_length, &utf8[0], size, nullptr, nullptr);
  return utf8;
}

std::string Utf8FromBstr(BSTR text) {
  if (text == nullptr) return std::string();
  return Utf8FromWide(text, ::SysStringLen(text));
}

std::wstring WideFromUtf8(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, &wide[0], size);
  return wide;
}

UniqueBstr UniqueBstr::FromUtf8(std::string_view text) {
  const std::wstring wide = WideFromUtf8(text);
  // Empty text gives an allocated BSTR of length 0, not null, so null is left to mean a failed
  // allocation.
  return UniqueBstr(::SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size())));
}

}  // namespace cash_changer_sim
