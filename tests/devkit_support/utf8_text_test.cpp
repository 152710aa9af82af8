// UTF-8 to and from UTF-16, and the sequences that are well-formed UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "devkit_support/utf8_text.h"

namespace devkit_support_test {
namespace {

using devkit_support::IsUtf8;
using devkit_support::Utf8FromWide;
using devkit_support::Utf8SequenceLength;
using devkit_support::WideFromUtf8;

TEST(Utf8Text, ConvertsEveryCharacterBothWays) {
  struct Case {
    const char* name;
    std::wstring wide;
    std::string utf8;
  };
  // U+1F600 lies past U+FFFF, so it takes two UTF-16 units (D83D DE00) but four bytes in UTF-8.
  // The NUL case gives its length of 3, since a string built from the bare literal would end at
  // the NUL.
  const Case cases[] = {
      {"empty", L"", ""},
      {"ASCII", L"Open", "Open"},
      {"two bytes", L"caf\u00e9", "caf\xc3\xa9"},
      {"three bytes", L"\u20ac\u3002", "\xe2\x82\xac\xe3\x80\x82"},
      {"a surrogate pair", L"\U0001F600", "\xf0\x9f\x98\x80"},
      {"an embedded NUL", std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8FromWide(c.wide), c.utf8);
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
  }
}

TEST(Utf8Text, ReplacesWhatHasNoCounterpart) {
  // An unpaired surrogate, and bytes that are no UTF-8, become U+FFFD.
  EXPECT_EQ(Utf8FromWide(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xef\xbf\xbd");
  // The valid "a" before the bad byte is kept, and the one bad byte becomes one replacement
  // character.
  EXPECT_EQ(WideFromUtf8("a\xff"), L"a\ufffd");
}

TEST(Utf8SequenceLength, IsTheLengthOfAWellFormedSequenceOnly) {
  struct Case {
    const char* name;
    std::string text;
    size_t length;
  };
  // The rejected forms sit right at the limits: ED A0 80 would decode to U+D800, the first
  // surrogate, and F4 90 80 80 to U+110000, one past the last code point, F4 8F BF BF. C0 80 would
  // be a second spelling of NUL.
  const Case cases[] = {
      {"ASCII", "A", 1},
      {"NUL", std::string(1, '\0'), 1},
      {"two bytes", "\xc3\xa9", 2},
      {"three bytes", "\xe2\x82\xac", 3},
      {"four bytes", "\xf0\x9f\x98\x80", 4},
      {"the last code point", "\xf4\x8f\xbf\xbf", 4},
      {"a stray continuation byte", "\x80", 0},
      {"an overlong two-byte form", "\xc0\x80", 0},
      {"an overlong three-byte form", "\xe0\x80\x80", 0},
      {"an overlong four-byte form", "\xf0\x80\x80\x80", 0},
      {"a surrogate", "\xed\xa0\x80", 0},
      {"past U+10FFFF", "\xf4\x90\x80\x80", 0},
      {"a lead byte that starts nothing", "\xff", 0},
      {"cut short", "\xe2\x82", 0},
      {"a continuation that is not one", "\xe2\x82\x41", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Utf8SequenceLength(c.text, 0), c.length);
    // Each text holds at most one sequence, so it's UTF-8 as a whole exactly when that sequence's
    // length is the text's size. A length of 0 never equals the size, as no text here is empty.
    EXPECT_EQ(IsUtf8(c.text), c.length == c.text.size());
  }
}

TEST(Utf8SequenceLength, ReadsFromTheGivenPlace) {
  // Byte 0 is "a", bytes 1 and 2 are one two-byte character, and bytes 3 and 4 begin a three-byte
  // one.
  const std::string text = "a\xc3\xa9\xe2\x82";
  EXPECT_EQ(Utf8SequenceLength(text, 0), 1u);
  EXPECT_EQ(Utf8SequenceLength(text, 1), 2u);
  // Place 2 is the second byte of a valid character, but no sequence can start on a continuation
  // byte.
  EXPECT_EQ(Utf8SequenceLength(text, 2), 0u);
  // The sequence at 3 runs past the end of the text.
  EXPECT_EQ(Utf8SequenceLength(text, 3), 0u);
}

TEST(IsUtf8, TakesTheWholeText) {
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_TRUE(IsUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"));
  // A valid beginning isn't enough: this text ends inside a sequence, and the next has a stray
  // continuation byte after a complete character.
  EXPECT_FALSE(IsUtf8("caf\xc3\xa9 \xe2\x82"));
  EXPECT_FALSE(IsUtf8("\xc3\xa9\x80"));
}

}  // namespace
}  // namespace devkit_support_test
