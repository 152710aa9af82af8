/*
 * Turns draws of a random generator into small lists of actions and carries them out as calls on a
 * fake control. Next decides whether a list comes at all and fills it through OneAction, which
 * draws a kind and then only the fields that kind uses, with values from the helpers above it.
 * Apply draws nothing, so one list can be given to two fakes with the same effect. What a seed
 * replays depends on the order and number of draws: adding, removing or moving one changes
 * everything drawn after it from the same generator.
 */
#include "control_script.h"

#include <olectl.h>

#include <climits>

#include "bstr_content.h"

namespace reliability {
namespace {

// Every member of the control the plugin calls or reads.
const std::vector<std::string>& ValueMembers() {
  // Order matters to replay, since a draw picks by position. Clearing also walks this list, so a
  // member that can be scripted but is absent here would keep its script after a clear.
  static const std::vector<std::string> members = {
      "Open",          "ClaimDevice",        "ReleaseDevice", "Close",            "CheckHealth",
      "DirectIO",      "ReadCashCounts",     "DispenseCash",  "DispenseChange",   "BeginDeposit",
      "FixDeposit",    "ClearInput",         "EndDeposit",    "OpenResult",       "Claimed",
      "ResultCode",    "ResultCodeExtended", "DepositAmount", "DataEventEnabled", "DeviceEnabled",
      "FreezeEvents",  "CurrentExit",
  };
  return members;
}

// A name left out here would be given result codes such as 114 instead of truth values.
bool IsBoolMember(const std::string& member) {
  return member == "Claimed" || member == "DataEventEnabled" || member == "DeviceEnabled" ||
         member == "FreezeEvents";
}

}  // namespace

long ControlScripter::ResultValue(const std::string& member) {
  // Seven times in eight this is VARIANT_TRUE (-1) or VARIANT_FALSE (0). The others are non-zero
  // without being VARIANT_TRUE, so a comparison with -1 and a test for non-zero disagree on them.
  if (IsBoolMember(member)) return random_.OneIn(8) ? random_.Pick<long>({1, 2, -2}) : random_.Pick<long>({-1, 0});
  if (member == "DepositAmount") {
    // The cast through int32_t keeps the low 32 bits with their sign, so 0xFFFFFFFF becomes -1 and
    // negative amounts occur. Otherwise the amount is 0 to 99999.
    return random_.OneIn(4) ? static_cast<long>(static_cast<int32_t>(random_.Next()))
                            : static_cast<long>(random_.Below(100000));
  }
  // Two parts in eight are success and two are spread over 101 to 117. 114 has a further part of
  // its own, which brings it to about 14 percent (1/8 + 2/8 × 1/17).
  switch (random_.Below(8)) {
    case 0:
    case 1:
      return 0;
    case 2:
    case 3:
      return random_.Pick<long>({101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113,
                                 114, 115, 116, 117});
    case 4:
      return 114;
    case 5:
      return random_.Pick<long>({201, 202, 203, 204, 205, 206, 207, 215, 225, 301, 302, 307, 401});
    case 6:
      return random_.Pick<long>({-1, LONG_MIN, LONG_MAX, 1, 2});
    default:
      return static_cast<long>(static_cast<int32_t>(random_.Next()));
  }
}

HRESULT ControlScripter::FailureCode() {
  if (random_.OneIn(20)) return static_cast<HRESULT>(random_.Below(3));  // S_OK or S_FALSE scodes
  // The list is built before Pick chooses from it, so the draw for the last entry is used up even
  // when another code is taken. Its top bit is always set, which makes it a failure code whatever
  // the low bits are.
  return random_.Pick<HRESULT>({E_FAIL, E_NOTIMPL, E_OUTOFMEMORY, E_INVALIDARG, E_POINTER,
                                E_UNEXPECTED, DISP_E_MEMBERNOTFOUND, DISP_E_TYPEMISMATCH,
                                static_cast<HRESULT>(0x80010108) /* disconnected */,
                                static_cast<HRESULT>(0x80040154) /* not registered */,
                                static_cast<HRESULT>(0x80000000u | static_cast<uint32_t>(random_.Below(0x7fffffff)))});
}

std::wstring ControlScripter::Description() {
  switch (random_.Below(6)) {
    case 0:
      return L"";
    case 1:
      return L"Device is not connected";
    case 2:
      // The two lone surrogates have no UTF-8 form, while the pair at the end is valid and encodes
      // U+1F4B4.
      return std::wstring(L"lone \xd800 surrogate \xdfff and pair \xd83d\xdcb4");
    case 3:
      // The explicit length keeps the NUL and the three letters after it; without it the string
      // would end after "with".
      return std::wstring(L"with\0NUL", 8);
    case 4:
      // Each of these characters takes three bytes in UTF-8, so 1000 of them become 3000 bytes.
      return std::wstring(random_.Between(1000, 20000), L'\x5186');  // 円…
    default:
      return L"\x30c7\x30d0\x30a4\x30b9\x30a8\x30e9\x30fc";  // デバイスエラー
  }
}

// Device texts are ASCII: the plugin reads them through the ANSI code page (see the README's
// method reference), so text outside ASCII would not reach the app as UTF-8 on every code page.
std::wstring ControlScripter::DeviceText() {
  switch (random_.Below(6)) {
    case 0:
      return L"";
    case 1:
      return L"1:20,5:18,10:0;1000:3,2000:1";
    case 2:
      // 11 counts the four characters before the NUL, the NUL itself and the six after it.
      return std::wstring(L"1:2;\0hidden", 11);
    case 3:
      return std::wstring(random_.Between(300, 70000), L'9');
    case 4:
      return L";";
    default: {
      std::wstring text(random_.Below(40), L' ');
      // The range is printable ASCII, from space to tilde. The length drawn above can be 0, which
      // leaves the text empty.
      for (wchar_t& c : text) c = static_cast<wchar_t>(random_.Between(0x20, 0x7e));
      return text;
    }
  }
}

ScriptAction ControlScripter::OneAction() {
  ScriptAction action{};
  // The bounds below are cumulative: a roll of 50 is past 45 and under 55, so it scripts a
  // DirectIO out-value. Widening one branch narrows the next.
  const uint64_t roll = random_.Below(100);
  if (roll < 45) {
    action.kind = ScriptAction::Kind::kResults;
    action.member = random_.Pick(ValueMembers());
    // Three times in four there is a single value, otherwise a sequence.
    const size_t count = random_.OneIn(4) ? static_cast<size_t>(random_.Between(2, 4)) : 1;
    for (size_t i = 0; i < count; ++i) action.values.push_back(ResultValue(action.member));
  } else if (roll < 55) {
    action.kind = ScriptAction::Kind::kDirectIOOut;
    // Reset lists the same commands; one added only here would keep its out-values after a Reset.
    action.command = random_.Pick<long>({1, 9, 10, 11, 18, 19, 26, 27, 28, 29, 30});
    // Data and text are left out independently, so either, both or neither may be set.
    if (!random_.OneIn(3)) action.data = ResultValue("DirectIO");
    if (!random_.OneIn(3)) action.text = DeviceText();
  } else if (roll < 62) {
    action.kind = ScriptAction::Kind::kReadCashCounts;
    if (!random_.OneIn(5)) action.text = DeviceText();
    action.flag = random_.OneIn(2) ? VARIANT_TRUE : VARIANT_FALSE;
  } else if (roll < 72) {
    action.kind = ScriptAction::Kind::kFailMember;
    action.member = random_.Pick(ValueMembers());
    action.hr = FailureCode();
    action.text = Description();
    action.deferred = random_.OneIn(3);
  } else if (roll < 80) {
    action.kind = ScriptAction::Kind::kFailCallAt;
    action.index = static_cast<size_t>(random_.Below(6));
    action.hr = FailureCode();
    action.text = Description();
    action.deferred = random_.OneIn(3);
  } else if (roll < 84) {
    action.kind = ScriptAction::Kind::kFailConnection;
    // Index 2 is the refusal of Unadvise, so drawing below 2 rules it out.
    action.index = static_cast<size_t>(random_.Below(refused_unadvise_ ? 3 : 2));
    action.hr = random_.Pick<HRESULT>({E_FAIL, E_NOINTERFACE, CONNECT_E_NOCONNECTION,
                                       CONNECT_E_ADVISELIMIT, E_POINTER});
  } else if (roll < 90) {
    action.kind = ScriptAction::Kind::kClearFailures;
  } else if (roll < 93) {
    action.kind = ScriptAction::Kind::kClearResults;
  } else {
    action.kind = ScriptAction::Kind::kFireEvent;
    // Every field is filled whichever event is drawn; Apply uses the command and text for index 1
    // only.
    action.index = static_cast<size_t>(random_.Below(3));
    action.data = ResultValue("DirectIO");
    action.command = static_cast<long>(random_.Below(100));
    action.text = DeviceText();
  }
  return action;
}

std::vector<ScriptAction> ControlScripter::Next() {
  std::vector<ScriptAction> actions;
  // Five times in six this one draw is all that is used, and the list is empty.
  if (!random_.OneIn(6)) return actions;
  const size_t count = static_cast<size_t>(random_.Between(1, 3));
  for (size_t i = 0; i < count; ++i) actions.push_back(OneAction());
  return actions;
}

void ControlScripter::Apply(const std::vector<ScriptAction>& actions,
                            fake::FakeCashChanger& control) {
  using Kind = ScriptAction::Kind;
  for (const ScriptAction& action : actions) {
    // Failures and events take a plain string, so a missing text becomes empty. The two out-value
    // kinds pass the optional itself, which keeps "no text" distinct from an empty one.
    const std::wstring text = action.text.value_or(L"");
    switch (action.kind) {
      case Kind::kResults:
        control.SetResults(action.member, action.values);
        break;
      case Kind::kDirectIOOut:
        control.SetDirectIOOut(action.command, action.data, action.text);
        break;
      case Kind::kReadCashCounts:
        control.SetReadCashCounts(action.text, action.flag);
        break;
      case Kind::kFailMember:
        control.FailMember(action.member, action.hr, text, action.deferred);
        break;
      case Kind::kFailCallAt:
        control.FailCallAt(action.index, action.hr, text, action.deferred);
        break;
      case Kind::kFailConnection:
        if (action.index == 0) control.FailFindConnectionPoint(action.hr);
        if (action.index == 1) control.FailAdvise(action.hr);
        if (action.index == 2) control.FailUnadvise(action.hr);
        break;
      case Kind::kClearFailures:
        // S_OK as the code means that the member no longer fails.
        for (const std::string& member : ValueMembers()) control.FailMember(member, S_OK);
        control.FailFindConnectionPoint(S_OK);
        control.FailAdvise(S_OK);
        control.FailUnadvise(S_OK);
        break;
      case Kind::kClearResults:
        for (const std::string& member : ValueMembers()) control.SetResults(member, {});
        break;
      case Kind::kFireEvent:
        if (action.index == 0) control.FireDataEvent(action.data.value_or(0));
        if (action.index == 1) {
          // The event takes the address of its data, and the action is const. A local copy keeps
          // the action unchanged for the next fake it is applied to.
          long data = action.data.value_or(0);
          torvane_test::OwnedBstr string(text.c_str());
          control.FireDirectIOEvent(action.command, &data, string.address());
        }
        if (action.index == 2) control.FireStatusUpdateEvent(action.data.value_or(0));
        break;
    }
  }
}

void ControlScripter::Reset(fake::FakeCashChanger& control) {
  ScriptAction clear_failures{};
  clear_failures.kind = ScriptAction::Kind::kClearFailures;
  ScriptAction clear_results{};
  clear_results.kind = ScriptAction::Kind::kClearResults;
  // Going through Apply keeps the meaning of the two clearing kinds in one place; DirectIO
  // out-values are not part of them and are cleared one command at a time below.
  Apply({clear_failures, clear_results}, control);
  for (long command : {1L, 9L, 10L, 11L, 18L, 19L, 26L, 27L, 28L, 29L, 30L}) {
    control.SetDirectIOOut(command, std::nullopt, std::nullopt);
  }
}

}  // namespace reliability
