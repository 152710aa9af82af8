// Words and numbers for the panel's labels.
#include "panel_texts.h"

#include "devkit_support/utf8_text.h"

namespace torvane_panel {
namespace {

using devkit_support::WideFromUtf8;

std::wstring Worded(const wchar_t* words, long long status) {
  return std::wstring(words) + L" (" + NumberText(status) + L")";
}

// "630: 500×1, 100×1, 10×3", the largest first; "nothing" for no cash.
std::wstring TakenText(const std::vector<CashCount>& taken) {
  std::wstring held;
  // The walk runs backwards, so "largest first" holds as long as `taken` arrives in ascending
  // order; nothing here sorts it.
  for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
    // Zero counts leave no trace, so a list of nothing but zeros also ends as "nothing".
    if (it->count == 0) continue;
    if (!held.empty()) held += L", ";
    held += NumberText(it->value) + L"\u00d7" + NumberText(it->count);
  }
  if (held.empty()) return L"nothing";
  // When CashAmount gives no amount the sum reads "?", and the pieces are still listed after it.
  std::optional<long long> amount = CashAmount(taken);
  return (amount ? NumberText(*amount) : std::wstring(L"?")) + L": " + held;
}

std::wstring TransportText(const PipeReply& reply) {
  switch (reply.outcome) {
    case PipeReply::Outcome::kNoPipe:
      return L"no simulator runs here";
    case PipeReply::Outcome::kFailed:
      return L"failed: " + WideFromUtf8(reply.error);
    // Leaves the switch for the return below; a new outcome without a case of its own would read
    // as "answers" too.
    case PipeReply::Outcome::kAnswered:
      break;
  }
  return L"answers";
}

}  // namespace

// A status without a case shows as its bare number: 4 gives "fixed (4)", 7 gives "7".
std::wstring DepositStatusText(long long status) {
  switch (status) {
    case 1: return Worded(L"running", status);
    case 2: return Worded(L"no deposit", status);
    case 3: return Worded(L"none", status);
    case 4: return Worded(L"fixed", status);
    case 5: return Worded(L"jammed", status);
    default: return NumberText(status);
  }
}

std::wstring DeviceStatusText(long long status) {
  switch (status) {
    case 0: return Worded(L"ok", status);
    case 11: return Worded(L"empty", status);
    case 12: return Worded(L"near empty", status);
    case 31: return Worded(L"jammed", status);
    default: return NumberText(status);
  }
}

// `claimed` matters only for "open"; a state not listed here, such as "closed", passes through as
// the simulator wrote it.
std::wstring ControlStateText(const std::string& state, bool claimed) {
  if (state == "enabled") return L"enabled";
  if (state == "claimed") return L"claimed (not enabled)";
  if (state == "open") return claimed ? L"open" : L"open (not claimed)";
  return WideFromUtf8(state);
}

std::wstring NumberText(long long number) { return std::to_wstring(number); }

std::wstring DenominationText(long long value) { return NumberText(value); }

std::string InsertRequest(long long value) { return "insert " + std::to_string(value) + ":1"; }

std::wstring PipeStateText(const std::wstring& pipe_name, const PipeReply& reply) {
  return pipe_name + L" \u2014 " + TransportText(reply);
}

// Checked from the outside in: whether an answer came, whether it can be parsed, whether the
// action was done. `reply.answer` is read only once the outcome is known to be kAnswered.
std::wstring ActionResultText(const std::string& line, const PipeReply& reply) {
  std::wstring text = WideFromUtf8(line) + L" \u2014 ";
  if (reply.outcome != PipeReply::Outcome::kAnswered) {
    if (reply.outcome == PipeReply::Outcome::kNoPipe) return text + L"no simulator answers";
    return text + TransportText(reply);
  }
  std::string error;
  std::optional<ActionAnswer> answer = ParseActionAnswer(reply.answer, &error);
  if (!answer) {
    return text + L"unreadable answer (" + WideFromUtf8(error) + L"): " +
           WideFromUtf8(reply.answer);
  }
  if (!answer->done) return text + L"refused: " + WideFromUtf8(answer->error);
  text += L"ok";
  // `taken` is optional: without it the text ends at "ok", while an empty list gives "ok, took
  // nothing".
  if (answer->taken) text += L", took " + TakenText(*answer->taken);
  return text;
}

std::wstring ActionWaitingText(const std::string& line) { return WideFromUtf8(line) + L" \u2026"; }

}  // namespace torvane_panel
