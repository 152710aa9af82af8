// The control surface's grammar: a table of actions, each with its usage line and the parser of
// its arguments.
#include "surface/request_parser.h"

#include <cstdint>

#include "devkit_support/utf8_text.h"

namespace cash_changer_sim {
namespace {

using Action = Request::Action;
using Words = std::vector<std::string_view>;

// Counted in bytes. It limits the action echoed in the answer's "sim" field, not the word that is
// looked up in the table.
constexpr size_t kShownActionLength = 32;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Text made of blanks alone gives an empty view, as substr accepts a start equal to the size.
std::string_view SkipBlanks(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  return text.substr(start);
}

// The words are views into `text`, not copies, so they are valid only while the line's buffer
// lives. Runs of blanks count as one separator: "for  500 7" gives "for", "500" and "7".
Words SplitWords(std::string_view text) {
  Words words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    const size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    // After trailing blanks the loop ends with i == start; the test keeps an empty word out of the
    // list, which would upset the parsers' word counts.
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// Keeps error texts short whatever the client sent: a word of 41 bytes is shown as its first 40
// and "...".
std::string Quoted(std::string_view word) {
  constexpr size_t kShown = 40;
  if (word.size() <= kShown) return "'" + std::string(word) + "'";
  return "'" + std::string(word.substr(0, kShown)) + "...'";
}

// A decimal long, with an optional '-'.
bool ParseLong(std::string_view text, long* value) {
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  // At most 10 digits keep the magnitude below 10^10, so the sum cannot overflow a long long. The
  // sign is already off and not counted, but leading zeros are. A lone "-" is empty here and
  // refused.
  if (text.empty() || text.size() > 10) return false;
  long long magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
  }
  const long long signed_value = negative ? -magnitude : magnitude;
  // Ten digits can still exceed 32 bits: 2147483647 passes and 2147483648 is refused, while
  // -2147483648 passes. The bounds are fixed at 32 bits whatever the width of long.
  if (signed_value < INT32_MIN || signed_value > INT32_MAX) return false;
  *value = static_cast<long>(signed_value);
  return true;
}

// 0x and 1 to 8 hex digits, or a decimal long.
bool ParseHresult(std::string_view text, long* value) {
  // A bare "0x" is too short for this branch and goes to ParseLong, which refuses it at the "x".
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    // Eight hex digits fill the 32 bits exactly; a ninth would push the highest ones out of
    // `bits`.
    if (text.size() > 8) return false;
    // Gathered unsigned and turned into a signed value only at the end, so that a set top bit
    // gives a negative number: 0x80004005 becomes -2147467259, which ParseFail then accepts as a
    // failure.
    uint32_t bits = 0;
    for (char c : text) {
      uint32_t digit = 0;
      if (c >= '0' && c <= '9') {
        digit = static_cast<uint32_t>(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = static_cast<uint32_t>(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = static_cast<uint32_t>(c - 'A' + 10);
      } else {
        return false;
      }
      bits = bits * 16 + digit;
    }
    *value = static_cast<long>(static_cast<int32_t>(bits));
    return true;
  }
  return ParseLong(text, value);
}

// The parser of one action's arguments: `words` are the words after the action, `rest` the text
// after it (for the actions that take free text). False with `error` when they do not fit.
using ArgumentParser = bool (*)(const Words& words, std::string_view rest, Request* request,
                                std::string* error);

// One row per action word. `parse` also sets request->action, because one word can stand for
// several actions, as "cashbox" and "burst" do.
struct ActionEntry {
  const char* word;
  const char* usage;
  ArgumentParser parse;
};

// The callers set request->action before this check. That does no harm when it fails, since
// ParseRequest drops the request of a refused line.
bool NoArguments(const Words& words, const char* action, std::string* error) {
  if (words.empty()) return true;
  *error = std::string("expected nothing after '") + action + "', got " + Quoted(words[0]);
  return false;
}

bool ParseCashList(const Words& words, const char* action, Request* request, std::string* error) {
  // The list must be a single word: "1000:2, 500:1" splits into two and is refused here, with the
  // hint about blanks, before ParseItems sees it.
  if (words.size() != 1) {
    *error = std::string("expected '") + action +
             " CASHCOUNTS' with one list such as 1000:2,500:1 (no blanks in it)";
    return false;
  }
  ParsedItems parsed = ParseItems(words[0]);
  if (parsed.error != CashCountsError::kNone) {
    *error = parsed.message;
    return false;
  }
  request->items = std::move(parsed.items);
  return true;
}

// Null means refused, with `error` already filled, so callers just return false.
const MemberInfo* ParseMember(std::string_view word, std::string* error) {
  const MemberInfo* info = FindByName(word);
  if (info == nullptr) {
    *error = "expected a member of the control (such as DispenseChange or DeviceEnabled), got " +
             Quoted(word);
  }
  return info;
}

bool ParseFail(const Words& words, std::string_view, Request* request, std::string* error) {
  // Tested before the two-word minimum, which would otherwise refuse this one-word form.
  if (words.size() == 1 && words[0] == "none") {
    request->action = Action::kFailNone;
    return true;
  }
  if (words.size() < 2) {
    *error = "expected 'fail MEMBER CODE [EXTENDED]', 'fail MEMBER com HRESULT [direct]' or "
             "'fail none'";
    return false;
  }
  const MemberInfo* info = ParseMember(words[0], error);
  if (info == nullptr) return false;
  request->member = info->member;
  // This word selects the COM form; any other second word is read as a decimal result code below.
  if (words[1] == "com") {
    long hresult = 0;
    // A fourth word other than "direct" is refused rather than ignored, so a misspelt option
    // cannot inject the wrong kind of failure.
    const bool shaped = words.size() == 3 || (words.size() == 4 && words[3] == "direct");
    if (!shaped || !ParseHresult(words[2], &hresult)) {
      *error = "expected 'fail MEMBER com HRESULT [direct]' with an HRESULT such as 0x80004005";
      return false;
    }
    // An HRESULT is a failure when its top bit is set, which makes it negative as a signed 32-bit
    // value. Success codes such as 0 or 0x1 are refused here.
    if (hresult >= 0) {
      *error = "expected a failing HRESULT (0x80000000 or above), got " + Quoted(words[2]);
      return false;
    }
    request->fault.kind = Fault::Kind::kCom;
    request->fault.hresult = hresult;
    request->fault.direct = words.size() == 4;
    return true;
  }
  long code = 0;
  long extended = 0;
  // 'fail DispenseChange 114 201' has three words and gives code 114 and extended 201; without the
  // last word `extended` stays 0. Hex is not accepted in this form.
  if (words.size() > 3 || !ParseLong(words[1], &code) ||
      (words.size() == 3 && !ParseLong(words[2], &extended))) {
    *error = "expected 'fail MEMBER CODE [EXTENDED]' with decimal codes, such as "
             "'fail DispenseChange 114 201'";
    return false;
  }
  // The codes are not checked against a list here; an error that SetFault returns for them becomes
  // the answer.
  request->fault.kind = Fault::Kind::kOpos;
  request->fault.code = code;
  request->fault.extended = extended;
  return true;
}

bool ParseDelay(const Words& words, std::string_view, Request* request, std::string* error) {
  if (words.size() != 2) {
    *error = "expected 'delay MEMBER MS'";
    return false;
  }
  const MemberInfo* info = ParseMember(words[0], error);
  if (info == nullptr) return false;
  long milliseconds = 0;
  // ParseLong comes first so that the range is tested on a value it has set. Both ends are
  // allowed: 0 and kMaxDelayMs pass.
  if (!ParseLong(words[1], &milliseconds) || milliseconds < 0 || milliseconds > kMaxDelayMs) {
    *error = "expected a delay of 0 to " + std::to_string(kMaxDelayMs) + " ms, got " +
             Quoted(words[1]);
    return false;
  }
  request->member = info->member;
  request->milliseconds = milliseconds;
  return true;
}

bool ParseBurst(const Words& words, std::string_view, Request* request, std::string* error) {
  // Without arguments the line is a question about the burst and starts nothing.
  if (words.empty()) {
    request->action = Action::kBurstState;
    return true;
  }
  if (words.size() == 1 && words[0] == "stop") {
    request->action = Action::kBurstStop;
    return true;
  }
  const bool timed = words[0] == "for";
  // The index of the first number, past the word "for" when it is there. "for 500 7" gives index
  // 1, so the amount is 500 and FIRST is 7; "100 7" gives index 0, amount 100 and FIRST 7.
  const size_t numbers = timed ? 1 : 0;
  const char* usage = timed ? "expected 'burst for MS [FIRST]' with decimal numbers"
                            : "expected 'burst COUNT [FIRST]', 'burst for MS [FIRST]', "
                              "'burst stop' or 'burst' with decimal numbers";
  // One or two numbers must follow. "for" alone has one word where two are needed, so it gets the
  // timed form's usage.
  if (words.size() < numbers + 1 || words.size() > numbers + 2) {
    *error = usage;
    return false;
  }
  long amount = 0;
  long first = 1;
  // Only the shape of the numbers is checked here. A zero or negative amount goes on to StartBurst
  // or StartTimedBurst, whose error text becomes the answer.
  if (!ParseLong(words[numbers], &amount) ||
      (words.size() == numbers + 2 && !ParseLong(words[numbers + 1], &first))) {
    *error = usage;
    return false;
  }
  request->action = timed ? Action::kBurstFor : Action::kBurst;
  if (timed) {
    request->milliseconds = amount;
  } else {
    request->count = amount;
  }
  request->first = first;
  return true;
}

// `WORD on|off` into request->on.
bool ParseOnOff(const Words& words, const char* action, Request* request, std::string* error) {
  if (words.size() == 1 && (words[0] == "on" || words[0] == "off")) {
    request->on = words[0] == "on";
    return true;
  }
  *error = std::string("expected '") + action + " on' or '" + action + " off'";
  return false;
}

// The order of the rows is the order in which "help" and the error texts list the actions. A new
// action needs a row here, an enumerator in Request::Action and a case in Carry.
const ActionEntry kActions[] = {
    {"help", "help",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kHelp;
       return NoArguments(words, "help", error);
     }},
    {"state", "state",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kState;
       return NoArguments(words, "state", error);
     }},
    {"reset", "reset",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kReset;
       return NoArguments(words, "reset", error);
     }},
    {"insert", "insert CASHCOUNTS",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kInsert;
       return ParseCashList(words, "insert", request, error);
     }},
    {"stock", "stock CASHCOUNTS",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kStock;
       return ParseCashList(words, "stock", request, error);
     }},
    {"take", "take",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kTake;
       return NoArguments(words, "take", error);
     }},
    {"jam", "jam",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kJam;
       return NoArguments(words, "jam", error);
     }},
    {"clear", "clear",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kClear;
       return NoArguments(words, "clear", error);
     }},
    {"cashbox", "cashbox open|close|empty",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       // The word count is part of each test, so 'cashbox open now' is refused instead of being
       // taken as 'cashbox open'.
       if (words.size() == 1 && words[0] == "open") {
         request->action = Action::kCashBoxOpen;
       } else if (words.size() == 1 && words[0] == "close") {
         request->action = Action::kCashBoxClose;
       } else if (words.size() == 1 && words[0] == "empty") {
         request->action = Action::kCashBoxEmpty;
       } else {
         *error = "expected 'cashbox open', 'cashbox close' or 'cashbox empty'";
         return false;
       }
       return true;
     }},
    {"fail", "fail MEMBER CODE [EXTENDED] | fail MEMBER com HRESULT [direct] | fail none",
     [](const Words& words, std::string_view rest, Request* request, std::string* error) {
       // Set before the call, since ParseFail replaces it with kFailNone for 'fail none'; set
       // afterwards, it would undo that.
       request->action = Action::kFail;
       return ParseFail(words, rest, request, error);
     }},
    {"delay", "delay MEMBER MS",
     [](const Words& words, std::string_view rest, Request* request, std::string* error) {
       request->action = Action::kDelay;
       return ParseDelay(words, rest, request, error);
     }},
    {"delays", "delays realistic|zero",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       if (words.size() == 1 && words[0] == "realistic") {
         request->action = Action::kDelaysRealistic;
       } else if (words.size() == 1 && words[0] == "zero") {
         request->action = Action::kDelaysZero;
       } else {
         *error = "expected 'delays realistic' or 'delays zero'";
         return false;
       }
       return true;
     }},
    {"status-text", "status-text [TEXT]",
     [](const Words&, std::string_view rest, Request* request, std::string* error) {
       // Reads `rest` and not the words, so blanks inside and after the text are kept: "Coin  jam"
       // keeps both of its spaces. Only the blanks before it are gone.
       request->action = Action::kStatusText;
       // request->text stays unset, which asks for the text made from the device's state.
       if (rest.empty()) return true;
       // The limit counts bytes, so a text with multi-byte characters reaches it with fewer
       // characters.
       if (rest.size() > kMaxStatusTextLength) {
         *error = "expected a status text of at most " + std::to_string(kMaxStatusTextLength) +
                  " bytes";
         return false;
       }
       if (!devkit_support::IsUtf8(rest)) {
         *error = "expected the status text in UTF-8";
         return false;
       }
       request->text = std::string(rest);
       return true;
     }},
    {"burst", "burst COUNT [FIRST] | burst for MS [FIRST] | burst stop | burst", &ParseBurst},
    {"calls", "calls | calls clear",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       if (words.empty()) {
         request->action = Action::kCalls;
       } else if (words.size() == 1 && words[0] == "clear") {
         request->action = Action::kCallsClear;
       } else {
         *error = "expected 'calls' or 'calls clear'";
         return false;
       }
       return true;
     }},
    {"realtime", "realtime on|off",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kRealTime;
       return ParseOnOff(words, "realtime", request, error);
     }},
    {"change", "change greedy|full",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kChange;
       if (words.size() == 1 && words[0] == "greedy") {
         request->change = ChangeMaker::kGreedy;
       } else if (words.size() == 1 && words[0] == "full") {
         request->change = ChangeMaker::kFull;
       } else {
         *error = "expected 'change greedy' or 'change full'";
         return false;
       }
       return true;
     }},
    {"pump", "pump on|off",
     [](const Words& words, std::string_view, Request* request, std::string* error) {
       request->action = Action::kPump;
       return ParseOnOff(words, "pump", request, error);
     }},
};

std::string ActionList() {
  std::string list;
  for (const ActionEntry& entry : kActions) {
    if (!list.empty()) list += ", ";
    list += entry.word;
  }
  return list;
}

}  // namespace

ParsedRequest ParseRequest(std::string_view line) {
  ParsedRequest parsed;
  // LF goes before CR because it comes last: "state\r\n" loses both. Only one line end is taken
  // off; with "state\n\n" the word keeps an LF and matches no action.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  line = SkipBlanks(line);
  size_t word_end = 0;
  while (word_end < line.size() && !IsBlank(line[word_end])) ++word_end;
  const std::string_view word = line.substr(0, word_end);
  // Filled before any check, so that refusals too can name the action they answer.
  parsed.action = std::string(word.substr(0, kShownActionLength));
  // The length is measured without the line end and the leading blanks, so these do not count
  // against the limit.
  if (line.size() > kMaxLineLength) {
    parsed.error = "expected a line of at most " + std::to_string(kMaxLineLength) + " bytes";
    return parsed;
  }
  if (word.empty()) {
    parsed.error = "expected an action: " + ActionList();
    return parsed;
  }
  const std::string_view rest = SkipBlanks(line.substr(word_end));
  for (const ActionEntry& entry : kActions) {
    // The whole word must match, in lower case as in the table; thus "delay" and "delays" do not
    // get mixed up.
    if (word != entry.word) continue;
    Request request;
    if (entry.parse(SplitWords(rest), rest, &request, &parsed.error)) {
      // Set only on success: HandleRequest takes an empty `request` as a refusal.
      parsed.request = std::move(request);
    } else if (parsed.error.empty()) {
      // A parser that refuses without saying why gets its usage line as the error, so the client
      // is still told what was expected.
      parsed.error = std::string("expected '") + entry.usage + "'";
    }
    return parsed;
  }
  parsed.error = "unknown action " + Quoted(word) + "; expected one of: " + ActionList();
  return parsed;
}

const std::vector<std::string>& UsageLines() {
  // Built once, at the first call, and shared by later ones; initialising a function's static is
  // thread-safe in C++, so calls from several threads need no lock.
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> usage;
    for (const ActionEntry& entry : kActions) usage.emplace_back(entry.usage);
    return usage;
  }();
  return lines;
}

}  // namespace cash_changer_sim
