// The answers' JSON through nlohmann/json without exceptions (a malformed answer is a value that
// says so), and the cash-counts texts by hand.
#include "sim_answers.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace torvane_panel {
namespace {

using Json = nlohmann::json;

// Decimal digits only, at most 18 of them (so the value fits in a long long).
bool ParseCount(std::string_view digits, long long* value) {
  // Leading zeros count toward the 18 digits too. On any failure *value keeps what it held, as it
  // is written only at the end.
  if (digits.empty() || digits.size() > 18) return false;
  long long parsed = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    parsed = parsed * 10 + (c - '0');
  }
  *value = parsed;
  return true;
}

// Appends the entries of one side of the text to *counts, marking each with `bills`. An empty side
// is fine, but a trailing comma leaves an empty last entry, which has no colon and fails. Entries
// read before a failure stay in *counts; ParseCashCounts then drops the whole list.
bool ParseEntries(std::string_view text, bool bills, std::vector<CashCount>* counts,
                  std::string* error) {
  if (text.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(',', start);
    // The last entry has no comma, and substr cuts a length of npos to what is left. In
    // "1:50,5:40" the first round takes "1:50" (start 0, end 4), the second "5:40" (start 5, end
    // npos).
    std::string_view entry = text.substr(start, end == std::string_view::npos ? end : end - start);
    size_t colon = entry.find(':');
    CashCount count;
    count.bill = bills;
    // The missing colon must be tested first, because npos + 1 wraps to 0 and the count would be
    // read from the whole entry. In "1:2:3" the count text is "2:3", which ParseCount refuses at
    // the second colon.
    if (colon == std::string_view::npos || !ParseCount(entry.substr(0, colon), &count.value) ||
        !ParseCount(entry.substr(colon + 1), &count.count)) {
      *error = "expected VALUE:COUNT, got \"" + std::string(entry) + "\"";
      return false;
    }
    counts->push_back(count);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// The string member `name` of `object` as a cash-counts text.
bool CashCountsField(const Json& object, const char* name, std::vector<CashCount>* counts,
                     std::string* error) {
  auto field = object.find(name);
  if (field == object.end() || !field->is_string()) {
    *error = std::string("the answer has no text \"") + name + "\"";
    return false;
  }
  // Kept apart from *error so that the member's name can be put in front of the parser's message.
  std::string counts_error;
  std::optional<std::vector<CashCount>> parsed =
      ParseCashCounts(field->get_ref<const std::string&>(), &counts_error);
  if (!parsed) {
    *error = std::string("\"") + name + "\": " + counts_error;
    return false;
  }
  *counts = std::move(*parsed);
  return true;
}

// Takes JSON integers only: 3.0, "3" and true are refused, not converted.
bool IntegerField(const Json& object, const char* name, long long* value, std::string* error) {
  auto field = object.find(name);
  if (field == object.end() || !field->is_number_integer()) {
    *error = std::string("the answer has no integer \"") + name + "\"";
    return false;
  }
  *value = field->get<long long>();
  return true;
}

std::optional<Json> ParseObject(std::string_view answer, std::string* error) {
  // The last argument turns exceptions off, so malformed text comes back as a discarded value.
  // Valid JSON that is no object, such as [1], is refused as well, because the callers look
  // members up by name.
  Json json = Json::parse(answer.begin(), answer.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) {
    *error = "the answer is not a JSON object";
    return std::nullopt;
  }
  return json;
}

}  // namespace

std::optional<std::vector<CashCount>> ParseCashCounts(std::string_view text, std::string* error) {
  std::vector<CashCount> counts;
  size_t semicolon = text.find(';');
  // Without a semicolon this is the whole text, so "1000:30" alone is read as a coin entry (bill =
  // false); only the place in the text decides, not the value.
  std::string_view coins = text.substr(0, semicolon);
  std::string_view bills;
  if (semicolon != std::string_view::npos) {
    bills = text.substr(semicolon + 1);
    if (bills.find(';') != std::string_view::npos) {
      *error = "more than one \";\"";
      return std::nullopt;
    }
  }
  if (!ParseEntries(coins, false, &counts, error) || !ParseEntries(bills, true, &counts, error)) {
    return std::nullopt;
  }
  return counts;
}

// Relies on values and counts being non-negative, as ParseCashCounts delivers them; the overflow
// tests do not cover negative ones.
std::optional<long long> CashAmount(const std::vector<CashCount>& counts) {
  constexpr long long kMax = std::numeric_limits<long long>::max();
  long long total = 0;
  for (const CashCount& count : counts) {
    // Tested by division, since the product itself could overflow: for value 1000 the largest
    // count let through is 9223372036854775. A value of 0 skips the division and adds nothing.
    if (count.value != 0 && count.count > kMax / count.value) return std::nullopt;
    long long amount = count.value * count.count;
    if (total > kMax - amount) return std::nullopt;
    total += amount;
  }
  return total;
}

// The first entry of a repeated denomination wins: for "100:1,100:2" this gives 1, while
// CashAmount adds both and gives 300.
long long CountOf(const std::vector<CashCount>& counts, long long value) {
  for (const CashCount& count : counts) {
    if (count.value == value) return count.count;
  }
  return 0;
}

std::optional<DeviceState> ParseStateAnswer(std::string_view answer, std::string* error) {
  std::optional<Json> json = ParseObject(answer, error);
  if (!json) return std::nullopt;
  auto sim = json->find("sim");
  // A "sim" of another JSON type simply compares unequal, so it needs no type check of its own.
  if (sim == json->end() || *sim != "state") {
    *error = "the answer is not one to \"state\"";
    return std::nullopt;
  }
  DeviceState state;
  // The chain stops at the first member that fails, so *error names that one.
  if (!CashCountsField(*json, "stock", &state.stock, error) ||
      !CashCountsField(*json, "escrow", &state.escrow, error) ||
      !CashCountsField(*json, "exit", &state.exit, error) ||
      !CashCountsField(*json, "cashbox", &state.cashbox, error) ||
      !IntegerField(*json, "depositStatus", &state.deposit_status, error) ||
      !IntegerField(*json, "deviceStatus", &state.device_status, error)) {
    return std::nullopt;
  }
  auto text = json->find("state");
  auto claimed = json->find("claimed");
  if (text == json->end() || !text->is_string() || claimed == json->end() ||
      !claimed->is_boolean()) {
    *error = "the answer has no \"state\" text or no \"claimed\" flag";
    return std::nullopt;
  }
  // Safe to convert only after the type checks above, because get throws on a value of the wrong
  // type.
  state.state = text->get<std::string>();
  state.claimed = claimed->get<bool>();
  return state;
}

// A refusal is still a readable answer: "ok": false gives a result with done = false. Nothing is
// returned only when the text cannot be understood.
std::optional<ActionAnswer> ParseActionAnswer(std::string_view answer, std::string* error) {
  std::optional<Json> json = ParseObject(answer, error);
  if (!json) return std::nullopt;
  auto ok = json->find("ok");
  if (ok == json->end() || !ok->is_boolean()) {
    *error = "the answer has no \"ok\" flag";
    return std::nullopt;
  }
  ActionAnswer action;
  action.done = ok->get<bool>();
  auto refusal = json->find("error");
  // Optional: a missing "error", or one that is not a string, leaves the reason empty and does not
  // fail the parse.
  if (refusal != json->end() && refusal->is_string()) action.error = refusal->get<std::string>();
  auto taken = json->find("taken");
  // Absent leaves `taken` unset, while an empty text sets it to an empty list.
  if (taken != json->end()) {
    if (!taken->is_string()) {
      *error = "\"taken\" is not a text";
      return std::nullopt;
    }
    std::string counts_error;
    action.taken = ParseCashCounts(taken->get_ref<const std::string&>(), &counts_error);
    if (!action.taken) {
      *error = "\"taken\": " + counts_error;
      return std::nullopt;
    }
  }
  return action;
}

}  // namespace torvane_panel
