// UTF-8 conversions through the Windows code page functions, and the UTF-8 sequence check.
#include "devkit_support/utf8_text.h"

#include <windows.h>

#include <cstdint>

namespace devkit_support {

// The two conversions call the Windows code page functions twice, first for the size and then to
// fill a string of that size. Utf8SequenceLength decodes one sequence by hand, and IsUtf8 steps
// through a text by the lengths it returns until one is 0.
std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  // Given an explicit length, the function counts no terminating NUL in the size, so nothing has
  // to be trimmed.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr,
                                         nullptr);
  if (size <= 0) return std::string();
  std::string utf8(static_cast<size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &utf8[0], size, nullptr, nullptr);
  return utf8;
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

size_t Utf8SequenceLength(std::string_view text, size_t at) {
  const unsigned char lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t minimum = 0;
  // 0xC0 and 0xC1 could only start overlong forms, so they end in the final else with the stray
  // continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // Has to precede the loop, which reads up to text[at + length - 1].
  if (length > text.size() - at) return 0;
  // Keeps the lead's 5, 4 or 3 payload bits. For the bytes C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) |
  // 0x29 gives 0xE9.
  uint32_t code = lead & (0x7Fu >> length);
  for (size_t k = 1; k < length; ++k) {
    const unsigned char next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  // Catches what the lead byte alone lets through: E0 80 80 decodes to 0, below 0x800, and F4 90
  // 80 80 to 0x110000.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

bool IsUtf8(std::string_view text) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

}  // namespace devkit_support
