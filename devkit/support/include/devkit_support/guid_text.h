// GUIDs written as the registry writes them, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", read at
// compile time: an identity is then stated once, as text, and the same text serves a registry key,
// a manifest and a CLSID.
#ifndef DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_GUID_TEXT_H_
#define DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_GUID_TEXT_H_

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace devkit_support {

// The characters of a GUID's text with its braces, without the terminating NUL.
inline constexpr size_t kGuidTextLength = 38;

namespace guid_text {

// The value of the hex digit `c` (either case); 16 for any other character.
constexpr uint32_t DigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return static_cast<uint32_t>(c - L'0');
  if (c >= L'A' && c <= L'F') return static_cast<uint32_t>(c - L'A' + 10);
  if (c >= L'a' && c <= L'f') return static_cast<uint32_t>(c - L'a' + 10);
  return 16;
}

// The number that the `digits` hex digits of `text` from `at` write.
constexpr uint32_t Field(const wchar_t* text, size_t at, size_t digits) {
  uint32_t value = 0;
  for (size_t i = 0; i < digits; ++i) value = (value << 4) | DigitValue(text[at + i]);
  return value;
}

// Reached only for a text that is not a GUID's: a call of a function that is not constexpr, so
// that a constant made from such a text does not compile.
inline void NotAGuidText() {}

}  // namespace guid_text

// Whether `text` is "{" 8 "-" 4 "-" 4 "-" 4 "-" 12 hex digits "}".
constexpr bool IsGuidText(const wchar_t (&text)[kGuidTextLength + 1]) {
  if (text[0] != L'{' || text[kGuidTextLength - 1] != L'}' || text[kGuidTextLength] != L'\0') {
    return false;
  }
  for (size_t i = 1; i < kGuidTextLength - 1; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != L'-' : guid_text::DigitValue(text[i]) > 15) return false;
  }
  return true;
}

// The GUID that `text` writes. Meant for constants (inline constexpr): one made from a text that
// is not a GUID's fails to compile.
constexpr GUID GuidFromText(const wchar_t (&text)[kGuidTextLength + 1]) {
  if (!IsGuidText(text)) guid_text::NotAGuidText();
  GUID guid = {};
  guid.Data1 = static_cast<decltype(guid.Data1)>(guid_text::Field(text, 1, 8));
  guid.Data2 = static_cast<uint16_t>(guid_text::Field(text, 10, 4));
  guid.Data3 = static_cast<uint16_t>(guid_text::Field(text, 15, 4));
  guid.Data4[0] = static_cast<uint8_t>(guid_text::Field(text, 20, 2));
  guid.Data4[1] = static_cast<uint8_t>(guid_text::Field(text, 22, 2));
  for (size_t i = 0; i < 6; ++i) {
    guid.Data4[2 + i] = static_cast<uint8_t>(guid_text::Field(text, 25 + 2 * i, 2));
  }
  return guid;
}

}  // namespace devkit_support

#endif  // DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_GUID_TEXT_H_
