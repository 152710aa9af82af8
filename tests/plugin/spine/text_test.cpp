// The conversions between the channel's strings and the control's BSTRs: UTF-8 on the channel's
// side whatever the ANSI code page, where a text ends, and what dispenseCash hands the control.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bstr_content.h"
#include "method_catalogue.h"
#include "one_reply.h"
#include "plugin_session.h"
#include "stream_capture.h"
#include "text/bstr_text.h"

namespace torvane_test {
namespace {

using torvane::BstrToString;
using torvane::NewEmptyBstr;
using torvane::StringToBstr;
using torvane::Utf8ToBstr;
using torvane::Utf8ToBstrStatus;
using ::testing::IsEmpty;

// Text with an embedded NUL: a counts text, NUL, and more.
const std::wstring kWideWithNul(L"10:1\0" L"50:2", 9);
const std::string kNarrowWithNul("10:1\0" "50:2", 9);

BSTR NewBstr(const std::wstring& text) {
  return ::SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Printable text for failure messages.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  return out;
}

// The UTF-8 form of a character of the Basic Multilingual Plane, encoded here by hand.
std::string Utf8Of(wchar_t character) {
  const unsigned code = character;
  std::string bytes;
  if (code < 0x80) {
    bytes += static_cast<char>(code);
  } else if (code < 0x800) {
    bytes += static_cast<char>(0xC0 | (code >> 6));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes += static_cast<char>(0xE0 | (code >> 12));
    bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes += static_cast<char>(0x80 | (code & 0x3F));
  }
  return bytes;
}

// The ANSI code page of this process, and facts about it worked out with the platform's own
// tables, so that the cases below show that the code page plays no part.
struct AnsiFacts {
  UINT code_page = 0;
  // A character the code page lacks (no best fit either).
  wchar_t missing = 0;
  // A byte above 127 that is one character of the code page, and that character.
  char high_byte = 0;
  wchar_t high_char = 0;
};

AnsiFacts FindAnsiFacts() {
  AnsiFacts facts;
  facts.code_page = ::GetACP();
  // CJK, Cyrillic, Hebrew, Thai, Georgian, a snowman: no ANSI code page has them all.
  for (wchar_t candidate : {L'\x4E2D', L'\x0416', L'\x05D0', L'\x0E01', L'\x10D0', L'\x2603'}) {
    BOOL used_default = FALSE;
    char out[8];
    const int size = ::WideCharToMultiByte(CP_ACP, 0, &candidate, 1, out, sizeof out, nullptr,
                                           &used_default);
    if (size > 0 && used_default) {
      facts.missing = candidate;
      break;
    }
  }
  for (int b = 0x80; b <= 0xFF && facts.high_char == 0; ++b) {
    const char byte = static_cast<char>(b);
    if (::IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(b))) continue;
    wchar_t wide = 0;
    if (::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) != 1) continue;
    if (wide < 0x80) continue;
    // It must come back as the same byte.
    char back[4];
    BOOL used_default = FALSE;
    if (::WideCharToMultiByte(CP_ACP, 0, &wide, 1, back, sizeof back, nullptr, &used_default) ==
            1 &&
        !used_default && back[0] == byte) {
      facts.high_byte = byte;
      facts.high_char = wide;
    }
  }
  return facts;
}

class TextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { facts_ = FindAnsiFacts(); }

  void SetUp() override {
    // With UTF-8 as the ANSI code page, nothing tells the two apart.
    ASSERT_NE(facts_.code_page, static_cast<UINT>(CP_UTF8));
    ASSERT_NE(facts_.missing, 0) << "no character outside code page " << facts_.code_page;
    ASSERT_NE(facts_.high_char, 0) << "no character above 127 in code page " << facts_.code_page;
  }

  static AnsiFacts facts_;
};

AnsiFacts TextTest::facts_;

TEST_F(TextTest, BstrToStringGivesUtf8UpToTheFirstNul) {
  struct Case {
    const char* label;
    std::optional<std::wstring> text;  // std::nullopt: a null BSTR
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"cash counts", L"1:10,5:3,10:0;1000:2,5000:1", "1:10,5:3,10:0;1000:2,5000:1"},
      {"device name", L"CashChanger", "CashChanger"},
      {"empty", L"", ""},
      {"null", std::nullopt, ""},
      {"embedded NUL", kWideWithNul, "10:1"},
      {"a character the code page lacks", std::wstring(L"a") + facts_.missing + L"b",
       "a" + Utf8Of(facts_.missing) + "b"},
      {"a character of the code page above 127", std::wstring(L"x") + facts_.high_char,
       "x" + Utf8Of(facts_.high_char)},
      {"an unpaired surrogate", L"a\xD800" L"b", "a\xEF\xBF\xBD" "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    BSTR text = c.text ? NewBstr(*c.text) : nullptr;
    if (c.text) {
      ASSERT_NE(text, nullptr);
    }
    StreamCapture capture;
    const std::string converted = BstrToString(torvane::UniqueBstr(text));  // takes it over
    capture.Stop();
    EXPECT_EQ(Escaped(converted), Escaped(c.expected));
    EXPECT_EQ(capture.err(), "");
  }
}

TEST_F(TextTest, StringToBstrReadsUtf8UpToTheFirstNul) {
  // The UTF-8 bytes of U+00E9, which the ANSI code page would read as two characters.
  const std::string utf8_e_acute = "\xC3\xA9";
  wchar_t ansi_pair[2] = {};
  ASSERT_EQ(::MultiByteToWideChar(CP_ACP, 0, utf8_e_acute.data(), 2, ansi_pair, 2), 2);

  struct Case {
    const char* label;
    std::string text;
    std::wstring expected;
  };
  const std::vector<Case> cases = {
      {"cash counts", "1:10,5:3,10:0;1000:2,5000:1", L"1:10,5:3,10:0;1000:2,5000:1"},
      {"device name", "CashChanger", L"CashChanger"},
      {"empty", "", L""},
      {"embedded NUL", kNarrowWithNul, L"10:1"},
      {"a byte of the code page above 127, alone not UTF-8", std::string("x") + facts_.high_byte,
       L"x\xFFFD"},
      {"UTF-8 bytes are read as UTF-8", utf8_e_acute, L"\x00E9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    {
      _bstr_t converted = StringToBstr(c.text);
      BSTR bstr = converted.GetBSTR();
      ASSERT_NE(bstr, nullptr);
      EXPECT_EQ(TextOf(bstr), c.expected);
    }
    {
      _bstr_t converted = StringToBstr(c.text.c_str());
      BSTR bstr = converted.GetBSTR();
      ASSERT_NE(bstr, nullptr);
      EXPECT_EQ(TextOf(bstr), c.expected);
    }
  }
  EXPECT_NE(std::wstring(ansi_pair, 2), L"\x00E9");
}

TEST_F(TextTest, Utf8ToBstrConvertsEveryByteAsUtf8) {
  struct Case {
    const char* label;
    std::string text;
    std::wstring expected;
  };
  const std::vector<Case> cases = {
      {"cash counts", "1:10,5:3,10:0;1000:2,5000:1", L"1:10,5:3,10:0;1000:2,5000:1"},
      {"empty", "", L""},
      {"embedded NUL kept", kNarrowWithNul, kWideWithNul},
      {"UTF-8 above ASCII", "\xE4\xB8\xAD:1", L"\x4E2D:1"},
      {"an invalid byte", "10\xFF:1", L"10\xFFFD:1"},
      {"a lone continuation byte", "\x80" "5", L"\xFFFD" L"5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StreamCapture capture;
    const torvane::Utf8ToBstrResult converted = Utf8ToBstr(c.text);
    capture.Stop();
    EXPECT_EQ(converted.status, Utf8ToBstrStatus::kOk);
    EXPECT_EQ(TextOf(converted.bstr.Get()), c.expected);
    EXPECT_EQ(::SysStringLen(converted.bstr.Get()), c.expected.size());
    EXPECT_EQ(capture.err(), "");
  }
}

TEST(EmptyBstr, IsAnAllocatedStringOfNoCharacters) {
  BSTR empty = NewEmptyBstr();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(::SysStringLen(empty), 0u);
  EXPECT_EQ(empty[0], L'\0');
  ::SysFreeString(empty);
}

TEST(DispenseCashText, TheControlGetsTheUtf8TextUpToItsFirstNul) {
  struct Case {
    const char* label;
    std::string counts;
    std::wstring received;
  };
  const Case cases[] = {
      {"cash counts", "10:1,50:2;1000:3", L"10:1,50:2;1000:3"},
      {"embedded NUL", kNarrowWithNul, L"10:1"},
      {"UTF-8 above ASCII", "\xE4\xB8\xAD", L"\x4E2D"},
      {"an invalid byte", "10\xFF", L"10\xFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PluginSession session(ControlSetup::kFake);
    const CallOutcome outcome =
        session.Call(catalogue::kDispenseCash, Args({{"cashCounts", Text(c.counts)}}));
    // The reply carries the text as the app sent it.
    EXPECT_EQ(outcome.reply, StatusMapReply(0, Text(c.counts), "Success"));
    EXPECT_EQ(session.control().ReceivedStrings("DispenseCash"),
              std::vector<std::wstring>{c.received});
    EXPECT_EQ(outcome.calls.size(), 1u);
    EXPECT_THAT(WrapperWarnings(outcome.err_lines), IsEmpty());
  }
}

}  // namespace
}  // namespace torvane_test
