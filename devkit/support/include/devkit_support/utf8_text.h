// UTF-8 text: converting it to and from UTF-16 with the system's code page functions, and telling
// well-formed UTF-8 from other bytes, for the devkit's programs and the tests.
#ifndef DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_UTF8_TEXT_H_
#define DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_UTF8_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace devkit_support {

// UTF-8 of UTF-16 text, every character of it (embedded NULs kept); unpaired surrogates become
// U+FFFD. Empty for empty text, and when the system cannot convert it.
std::string Utf8FromWide(std::wstring_view text);

// UTF-16 of UTF-8 text; ill-formed sequences become U+FFFD. Empty for empty text, and when the
// system cannot convert it.
std::wstring WideFromUtf8(std::string_view text);

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at text[at]; 0 when none
// starts there (a stray continuation byte, an overlong form, a surrogate, a value past U+10FFFF,
// a sequence cut short). `at` is below text.size().
size_t Utf8SequenceLength(std::string_view text, size_t at);

// Whether all of `text` is well-formed UTF-8.
bool IsUtf8(std::string_view text);

}  // namespace devkit_support

#endif  // DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_UTF8_TEXT_H_
