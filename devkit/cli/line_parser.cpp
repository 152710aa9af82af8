// Parsing one session line into what it asks for, or an error that says what was expected.
#include "line_parser.h"

#include <vector>

#include "json_values.h"
#include "readable_text.h"

namespace torvane_cli {
namespace {

constexpr size_t kMaxNameLength = 128;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words of `text` and where each starts.
struct Word {
  std::string_view text;
  size_t offset;
};

// `base` is added to each start, so the offsets can refer to a longer line that `text` was cut
// from. With base 0, " wait 50" gives "wait" at 1 and "50" at 6.
std::vector<Word> Words(std::string_view text, size_t base) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(Word{text.substr(start, i - start), base + start});
  }
  return words;
}

// The text after the first word, without the blanks around it, and where it starts.
std::string_view Rest(std::string_view line, const Word& first, size_t* offset) {
  // `first.offset` must be an index into `line` itself. For `send Foo  {}` with Foo as `first`,
  // the scan starts at 5 + 3 = 8, skips two blanks and returns `{}` with offset 10.
  size_t i = first.offset + first.text.size();
  while (i < line.size() && IsBlank(line[i])) ++i;
  size_t end = line.size();
  while (end > i && IsBlank(line[end - 1])) --end;
  *offset = i;
  return line.substr(i, end - i);
}

ParsedLine Error(std::string message) {
  ParsedLine parsed;
  parsed.kind = ParsedLine::Kind::kError;
  parsed.error = std::move(message);
  return parsed;
}

// A decimal number of milliseconds within kMaxWaitMs.
bool ParseMilliseconds(std::string_view text, uint32_t* ms) {
  // At most ten characters keep the sum far below the limit of uint64_t, so the range check below
  // sees the true value. Leading zeros count: "0000000500" is 500, but one more zero is refused.
  // *ms is written only on success.
  if (text.empty() || text.size() > 10) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > kMaxWaitMs) return false;
  *ms = static_cast<uint32_t>(value);
  return true;
}

bool IsDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsEventName(const std::string& name) {
  for (const char* event : kEventNames) {
    if (name == event) return true;
  }
  return false;
}

// "DataEvent, DirectIOEvent or StatusUpdateEvent".
std::string EventNameList() {
  std::string list;
  const size_t count = sizeof(kEventNames) / sizeof(kEventNames[0]);
  for (size_t i = 0; i < count; ++i) {
    // Only the last name gets " or ": with three names, i = 1 adds ", " and i = 2 adds " or ".
    if (i > 0) list += i + 1 == count ? " or " : ", ";
    list += kEventNames[i];
  }
  return list;
}

const char kWaitExpected[] =
    "expected `wait MS` or `wait EVENT [MS]`, MS a whole number of milliseconds up to 3600000";

ParsedLine ParseWait(const std::vector<Word>& words) {
  ParsedLine parsed;
  parsed.kind = ParsedLine::Kind::kWait;
  // A word of digits can't be an event name, as IsName refuses a leading digit, so it is settled
  // here as a time. One that is too large, such as 3600001, gets the "not a time" error instead of
  // being looked up as an event.
  if (words.size() == 2 && IsDigits(words[1].text)) {
    if (!ParseMilliseconds(words[1].text, &parsed.wait_ms)) {
      return Error(std::string("wait: ") + Printable(words[1].text) + " is not a time; " +
                   kWaitExpected);
    }
    return parsed;
  }
  if (words.size() == 2 || words.size() == 3) {
    if (!IsName(words[1].text)) {
      return Error("wait: " + Printable(words[1].text) + " is neither a time nor an event name; " +
                   kWaitExpected);
    }
    parsed.wait_event = std::string(words[1].text);
    // The default is set first and ParseMilliseconds overwrites it only when a third word is
    // given: `wait DataEvent` waits up to 10000 ms, `wait DataEvent 0` gets 0.
    parsed.wait_ms = kDefaultWaitMs;
    if (words.size() == 3 && !ParseMilliseconds(words[2].text, &parsed.wait_ms)) {
      return Error("wait " + parsed.wait_event + ": " + Printable(words[2].text) +
                   " is not a time; " + kWaitExpected);
    }
    // Checked after the time, so a line with both a bad time and an unknown event reports the
    // time. The name goes into the message without Printable because IsName has already limited it
    // to letters, digits and '_'.
    if (!IsEventName(parsed.wait_event)) {
      return Error("unknown event \"" + parsed.wait_event + "\": expected " + EventNameList());
    }
    return parsed;
  }
  return Error(std::string("wait: ") + (words.size() < 2 ? "nothing to wait for" : "too many words") +
               "; " + kWaitExpected);
}

ParsedLine ParseSim(std::string_view line, const Word& first) {
  size_t offset = 0;
  std::string_view request = Rest(line, first, &offset);
  if (request.empty()) {
    return Error("sim: expected an action after `sim`, for example `sim state` (`help` lists "
                 "them)");
  }
  for (char c : request) {
    unsigned char byte = static_cast<unsigned char>(c);
    // The unsigned byte matters: where char is signed, the bytes of non-ASCII UTF-8 text are
    // negative and would count as below 0x20. A tab is let through because it separates words.
    if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
      return Error("sim: expected plain text after `sim`, got " + Printable(request));
    }
  }
  ParsedLine parsed;
  parsed.kind = ParsedLine::Kind::kSim;
  parsed.sim_request = std::string(request);
  // Rest has removed the leading blanks and the request is not empty, so Words finds at least one
  // word and front() is valid.
  parsed.sim_action = std::string(Words(request, 0).front().text);
  return parsed;
}

ParsedLine ParseCall(std::string_view line, const Word& first) {
  ParsedLine parsed;
  parsed.kind = ParsedLine::Kind::kCall;
  parsed.method = std::string(first.text);
  size_t offset = 0;
  std::string_view json = Rest(line, first, &offset);
  // A call without JSON leaves has_arguments false, which is how the caller tells it from a call
  // whose arguments were given.
  if (json.empty()) return parsed;
  JsonParse arguments = ParseJsonValue(json);
  if (!arguments.ok) {
    if (arguments.has_position) {
      // The parser's position counts from the start of the JSON, the column from 1 at the start of
      // the line. For `Foo {x}` the JSON has offset 4, so position 1 is reported as column 4 + 1 +
      // 1 = 6. Columns count bytes, not characters.
      return Error("expected one JSON value as the arguments of " + parsed.method +
                   "; at column " + std::to_string(offset + arguments.position + 1) + ": " +
                   arguments.error);
    }
    return Error("the arguments of " + parsed.method + " cannot be sent: " + arguments.error);
  }
  parsed.has_arguments = true;
  parsed.arguments = std::move(arguments.value);
  return parsed;
}

}  // namespace

bool IsName(std::string_view name) {
  // Besides the character rule there is a length limit: 128 characters pass, 129 don't.
  if (name.empty() || name.size() > kMaxNameLength) return false;
  if (name[0] >= '0' && name[0] <= '9') return false;
  for (char c : name) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_') return false;
  }
  return true;
}

ParsedLine ParseLine(std::string_view line) {
  std::vector<Word> words = Words(line, 0);
  // Must come before the test for a single '#', which would skip headings too. The word is cut to
  // its two marks before it goes to Rest, so no blank is needed after them: `##Totals today` gives
  // "Totals today", and `###` gives "#".
  if (!words.empty() && words[0].text.substr(0, 2) == "##") {
    ParsedLine parsed;
    parsed.kind = ParsedLine::Kind::kHeading;
    size_t offset = 0;
    parsed.heading = std::string(Rest(line, Word{words[0].text.substr(0, 2), words[0].offset},
                                      &offset));
    return parsed;
  }
  // The empty test comes first so that words[0] exists; a default ParsedLine is a kSkip.
  if (words.empty() || words[0].text[0] == '#') return ParsedLine();
  const Word& first = words[0];
  if (first.text == "help") {
    if (words.size() > 1) return Error("help: expected nothing after `help`");
    ParsedLine parsed;
    parsed.kind = ParsedLine::Kind::kHelp;
    return parsed;
  }
  if (first.text == "quit") {
    if (words.size() > 1) return Error("quit: expected nothing after `quit`");
    ParsedLine parsed;
    parsed.kind = ParsedLine::Kind::kQuit;
    return parsed;
  }
  // The keywords are matched before IsName, which would accept them as methods. A method that is
  // itself called `wait` or `sim` can therefore be reached only as `send wait` or `send sim`.
  if (first.text == "wait") return ParseWait(words);
  if (first.text == "sim") return ParseSim(line, first);
  if (first.text == "send") {
    if (words.size() < 2 || !IsName(words[1].text)) {
      return Error("send: expected a method name after `send`, for example `send dispenseChange "
                   "{\"dispense\": 630}`" +
                   (words.size() < 2 ? std::string() : ", got " + Printable(words[1].text)));
    }
    ParsedLine parsed = ParseCall(line, words[1]);
    // ParseCall may have returned an error about the arguments; that is passed on unmarked.
    if (parsed.kind == ParsedLine::Kind::kCall) parsed.send = true;
    return parsed;
  }
  if (IsName(first.text)) return ParseCall(line, first);
  // Without a blank, `Foo{"a":1}` is a single word that IsName refuses; the '{' found in it adds
  // the hint about the blank.
  return Error("expected a method name (letters, digits and _), `send`, `sim`, `wait`, `help` or "
               "`quit` at the start of the line, got " + Printable(first.text) +
               (first.text.find_first_of("{[\"") != std::string_view::npos
                    ? " (a blank goes between a method and its JSON)"
                    : ""));
}

}  // namespace torvane_cli
