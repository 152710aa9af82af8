// Reading and writing cash-counts texts.
#include "money/cash_counts.h"

#include <optional>

namespace cash_changer_sim {
namespace {

// A decimal number of at most 18 digits (no sign, no blank), or nothing.
std::optional<long long> ParseNumber(std::string_view text) {
  // Eighteen digits always fit in a long long, whose largest value has nineteen, so the loop below
  // needs no overflow check. Leading zeros count towards the eighteen.
  if (text.empty() || text.size() > 18) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // For "25" the value goes 0, 2, 25.
    value = value * 10 + (c - '0');
  }
  return value;
}

// One "value:count" entry, checked against the currency.
struct Entry {
  CashCountsError error = CashCountsError::kNone;
  std::string message;
  Item item{0, 0};
};

// Keeps a long input from flooding an error message: at most its first 40 bytes are quoted, then
// "...".
std::string Shown(std::string_view text) {
  constexpr size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

Entry ParseEntry(std::string_view text) {
  Entry entry;
  // Only the first ':' divides the entry. In "10:5:3" the count part is "5:3", which ParseNumber
  // turns down because of its ':'.
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    entry.error = CashCountsError::kMalformed;
    entry.message = "expected an entry VALUE:COUNT, got \"" + Shown(text) + "\"";
    return entry;
  }
  const std::optional<long long> value = ParseNumber(text.substr(0, colon));
  const std::optional<long long> count = ParseNumber(text.substr(colon + 1));
  if (!value || !count) {
    entry.error = CashCountsError::kMalformed;
    entry.message = "expected decimal digits on both sides of ':' in \"" + Shown(text) + "\"";
    return entry;
  }
  // The count is checked before the denomination, so "3:2000000" is reported as malformed, not as
  // an unknown denomination. A count of 0 passes.
  if (*count > kMaxEntryCount) {
    entry.error = CashCountsError::kMalformed;
    entry.message = "a count of at most " + std::to_string(kMaxEntryCount) + ", got " +
                    std::to_string(*count);
    return entry;
  }
  const std::optional<size_t> index = DenominationIndex(*value);
  if (!index) {
    entry.error = CashCountsError::kUnknownDenomination;
    entry.message = "a denomination of " + std::string(CashList()) + ", got " +
                    std::to_string(*value);
    return entry;
  }
  entry.item = Item{*index, *count};
  return entry;
}

// Splits on `separator`; an empty text gives no parts.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  // The parts are views into `text`, so its characters must outlive them. Empty parts are kept:
  // "1:2,,5:3" gives three, the middle one empty, and a trailing separator gives an empty last
  // one. ParseSection relies on this to notice stray commas.
  std::vector<std::string_view> parts;
  if (text.empty()) return parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// The entries of one section ("1:2,5:3"); an empty section has none.
bool ParseSection(std::string_view section, std::vector<Item>* items, CashCountsError* error,
                  std::string* message) {
  for (std::string_view part : Split(section, ',')) {
    if (part.empty()) {
      *error = CashCountsError::kMalformed;
      *message = "expected an entry VALUE:COUNT between the separators, got an empty one";
      return false;
    }
    Entry entry = ParseEntry(part);
    if (entry.error != CashCountsError::kNone) {
      *error = entry.error;
      *message = entry.message;
      return false;
    }
    // Entries read before a bad one stay in `items` when this returns false, so a caller must not
    // use the list after a failure.
    items->push_back(entry.item);
  }
  return true;
}

}  // namespace

ParsedCashCounts ParseCashCounts(std::string_view text) {
  ParsedCashCounts parsed;
  if (text.empty()) {
    parsed.error = CashCountsError::kMalformed;
    parsed.message = "expected a cash-counts text such as 10:5,100:2;1000:3, got nothing";
    return parsed;
  }
  const size_t semicolon = text.find(';');
  if (semicolon != std::string_view::npos &&
      text.find(';', semicolon + 1) != std::string_view::npos) {
    parsed.error = CashCountsError::kMalformed;
    parsed.message = "expected at most one ';' (between coins and bills)";
    return parsed;
  }
  std::vector<Item> coins;
  std::vector<Item> bills;
  const std::string_view coin_text =
      semicolon == std::string_view::npos ? text : text.substr(0, semicolon);
  const std::string_view bill_text =
      semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
  if (!ParseSection(coin_text, &coins, &parsed.error, &parsed.message) ||
      !ParseSection(bill_text, &bills, &parsed.error, &parsed.message)) {
    return parsed;
  }
  if (coins.empty() && bills.empty()) {
    parsed.error = CashCountsError::kMalformed;
    parsed.message = "expected at least one entry VALUE:COUNT";
    return parsed;
  }
  for (const bool bill_side : {false, true}) {
    for (const Item& item : bill_side ? bills : coins) {
      const Denomination& denomination = kDenominations[item.index];
      if (denomination.bill != bill_side) {
        parsed.error = CashCountsError::kWrongSide;
        parsed.message = "expected coins before ';' and bills after it, got the " +
                         std::string(denomination.bill ? "bill " : "coin ") +
                         std::to_string(denomination.value) +
                         (bill_side ? " after it" : " before it");
        return parsed;
      }
      if (parsed.named[item.index]) {
        parsed.error = CashCountsError::kRepeated;
        parsed.message = "expected each denomination once, got " +
                         std::to_string(denomination.value) + " twice";
        return parsed;
      }
      parsed.counts[item.index] = item.count;
      parsed.named[item.index] = true;
    }
  }
  return parsed;
}

ParsedItems ParseItems(std::string_view text) {
  ParsedItems parsed;
  if (text.empty()) {
    parsed.error = CashCountsError::kMalformed;
    parsed.message = "expected a list such as 1000:2,500:1, got nothing";
    return parsed;
  }
  const size_t semicolon = text.find(';');
  if (semicolon != std::string_view::npos &&
      text.find(';', semicolon + 1) != std::string_view::npos) {
    parsed.error = CashCountsError::kMalformed;
    parsed.message = "expected at most one ';'";
    return parsed;
  }
  // A copy, because the ';' is overwritten below. The views that Split makes point into it only
  // while ParseSection runs; the items hold plain numbers.
  std::string joined(text);
  if (semicolon != std::string_view::npos) {
    // The ";" is one more separator, but not at either end or beside a ",".
    const bool at_edge = semicolon == 0 || semicolon + 1 == joined.size();
    // The edge test comes first because the two neighbours are read here: at either end, one of
    // them would lie outside the text.
    const bool beside_comma =
        !at_edge && (joined[semicolon - 1] == ',' || joined[semicolon + 1] == ',');
    if (at_edge || beside_comma) {
      parsed.error = CashCountsError::kMalformed;
      parsed.message = "expected entries VALUE:COUNT on both sides of ';'";
      return parsed;
    }
    // "1000:2;500:1" becomes "1000:2,500:1" and is read as one section, which keeps the order
    // given.
    joined[semicolon] = ',';
  }
  if (!ParseSection(joined, &parsed.items, &parsed.error, &parsed.message)) {
    // Drops the entries read before the bad one, so an error never comes with a partial list.
    parsed.items.clear();
  }
  return parsed;
}

std::string FormatCashCounts(const Counts& counts) {
  std::string text;
  for (size_t i = 0; i < kDenominationCount; ++i) {
    // The ';' goes where a bill follows a coin, between 500 and 1000 in the table, and a ','
    // everywhere else. This depends on kDenominations listing all coins before the bills.
    if (i > 0) text += kDenominations[i].bill && !kDenominations[i - 1].bill ? ";" : ",";
    text += std::to_string(kDenominations[i].value);
    text += ':';
    text += std::to_string(counts[i]);
  }
  return text;
}

long long Total(const Counts& counts) {
  long long total = 0;
  // The counts are long long, so each product is computed in 64 bits even where long has 32, as on
  // Windows.
  for (size_t i = 0; i < kDenominationCount; ++i) total += counts[i] * kDenominations[i].value;
  return total;
}

long TotalAsLong(const Counts& counts) {
  const long long total = Total(counts);
  // Holds the total at the largest 32-bit signed value instead of letting the cast wrap. Only the
  // upper side is limited.
  return total > 2147483647LL ? 2147483647L : static_cast<long>(total);
}

// Adds up coins and bills regardless of their value: two of 10 and three of 1000 are 5 pieces.
long long Pieces(const Counts& counts) {
  long long pieces = 0;
  for (long long count : counts) pieces += count;
  return pieces;
}

Counts Sum(const Counts& a, const Counts& b) {
  Counts sum{};
  for (size_t i = 0; i < kDenominationCount; ++i) sum[i] = a[i] + b[i];
  return sum;
}

}  // namespace cash_changer_sim
