// Text between the app and the control, end to end through the plugin DLL and the channel: every
// character survives both ways whatever the ANSI code page of the process (this program also runs
// under code page 932), a NUL ends the text, a null BSTR is the empty text, and a malformed
// character becomes U+FFFD. And the code page this run is for.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "method_catalogue.h"
#include "one_reply.h"
#include "plugin_session.h"

namespace torvane_test {
namespace {

using engine_driver::MethodReply;

// A wide literal beyond the Basic Multilingual Plane is a surrogate pair.
static_assert(sizeof(L"💴") / sizeof(wchar_t) == 3, "wide literals are not UTF-16");

// Which way a row's text travels.
enum class Way { kBoth, kFromControlOnly, kFromAppOnly };

struct TextCase {
  const char* name;
  Way way;
  // What the control gives (std::nullopt: a null BSTR), and what the app then receives.
  std::optional<std::wstring> control_text;
  std::string app_receives;
  // What the app sends, what the control then receives, and what DirectIO's "pString: " line
  // shows of it.
  std::string app_text;
  std::wstring control_receives;
  std::string printed;
};

// A text that goes both ways unchanged.
TextCase Both(const char* name, const std::wstring& wide, const std::string& utf8) {
  return {name, Way::kBoth, wide, utf8, utf8, wide, utf8};
}

std::vector<TextCase> Cases() {
  return {
      Both("Latin with an accent", L"Status é", "Status é"),
      Both("kanji and kana", L"状態 OK", "状態 OK"),
      Both("yen sign, which code page 932 lacks", L"¥1000", "¥1000"),
      Both("half-width katakana", L"ｺｲﾝ ﾆｱｴﾝﾌﾟﾃｨ", "ｺｲﾝ ﾆｱｴﾝﾌﾟﾃｨ"),
      Both("an emoji beyond the Basic Multilingual Plane", L"💴 1000", "💴 1000"),
      {"a NUL after text beyond ASCII ends it", Way::kBoth, std::wstring(L"円\0;9", 4), "円",
       std::string("円\0;9", 6), L"円", "円"},
      {"a null BSTR is the empty text", Way::kFromControlOnly, std::nullopt, "", "", L"", ""},
      {"an unpaired surrogate from the control", Way::kFromControlOnly,
       std::wstring(L"a") + L'\xD800' + L" b" + L'\xDC00', "a\xEF\xBF\xBD b\xEF\xBF\xBD", "", L"",
       ""},
      {"invalid UTF-8 from the app", Way::kFromAppOnly, L"", "", "a\xFF b\xE4\xB8",
       L"a\xFFFD b\xFFFD", "a\xEF\xBF\xBD b\xEF\xBF\xBD"},
  };
}

// The control's text as the next call gets it: the counts of ReadCashCounts, the string of the
// DirectIO status read (10) and of the supply counts (11).
void GiveControlText(fake::FakeCashChanger& control, const std::optional<std::wstring>& text) {
  control.SetReadCashCounts(text);
  for (long command : {10L, 11L}) {
    if (text) {
      control.SetDirectIOOut(command, std::nullopt, *text);
    } else {
      control.SetDirectIONullStringOut(command);
    }
  }
}

TEST(ChannelText, ReachesTheAppAndTheControlInUtf8ThroughEveryPath) {
  for (const TextCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    PluginSession session;
    fake::FakeCashChanger& control = session.control();

    if (c.way != Way::kFromAppOnly) {
      GiveControlText(control, c.control_text);
      struct Path {
        const char* method;
        flutter::EncodableValue arguments;
        MethodReply reply;
      };
      // The inventory gains its "," where the counts have no ";".
      const Path paths[] = {
          {catalogue::kGetCashBalance, flutter::EncodableValue(),
           StatusMapReply(0, Text(c.app_receives + ","), "success")},
          {catalogue::kChangerDiStatus, Args({{"pData", Int(0)}}), StringReply(c.app_receives)},
          {catalogue::kSupplyCounts, Args({{"pData", Int(0)}}),
           StatusMapReply(0, Text(c.app_receives), "success")},
      };
      for (const Path& path : paths) {
        SCOPED_TRACE(path.method);
        const CallOutcome outcome = session.Call(path.method, path.arguments);
        ExpectOneReply(outcome);
        EXPECT_EQ(outcome.reply, path.reply);
      }
    }

    if (c.way != Way::kFromControlOnly) {
      SCOPED_TRACE(catalogue::kDispenseCashOutside);
      control.ClearCalls();
      const CallOutcome outcome =
          session.Call(catalogue::kDispenseCashOutside, Args({{"cashInfo", Text(c.app_text)}}));
      ExpectOneReply(outcome);
      EXPECT_EQ(outcome.reply, IntegerReply(0));
      EXPECT_EQ(control.ReceivedStrings("DirectIO"),
                std::vector<std::wstring>{c.control_receives});
      EXPECT_EQ(outcome.out_lines, DirectIOLines(29, 0, c.printed));
    }
  }
}

// The runs of the plugin's test programs are registered each with the ANSI code page it is for
// (TORVANE_ANSI_CODE_PAGE): a run that lost the locale that gives it fails here.
TEST(CodePage, IsTheOneThisRunIsRegisteredFor) {
  wchar_t value[16] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"TORVANE_ANSI_CODE_PAGE", value, 16);
  ASSERT_GT(length, 0u) << "TORVANE_ANSI_CODE_PAGE is not set; CTest sets it for each run";
  ASSERT_LT(length, 16u);
  EXPECT_EQ(std::wstring(value, length), std::to_wstring(::GetACP()));
}

}  // namespace
}  // namespace torvane_test
