// Escaped strings and the short form of values.
#include "readable_text.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <vector>

#include "devkit_support/utf8_text.h"

namespace torvane_cli {
namespace {

using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;

// The unsigned parameter keeps the result at two digits: 0xE9 gives \xe9, where a negative char
// would be widened with its sign.
void AppendHex(unsigned char byte, std::string* out) {
  char escaped[8];
  std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
  out->append(escaped);
}

// NaN and the infinities are handled first because the JSON dump writes them as null. A whole
// value keeps its fraction, so 2.0 can be told from the integer 2.
std::string Number(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  return nlohmann::json(value).dump();
}

// Serves the typed number lists. Bytes print as numbers, so 1 and 255 give [1, 255]; a float is
// widened first and shows the double's digits, so 0.1f reads 0.10000000149011612.
template <typename T>
std::string List(const std::vector<T>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    if constexpr (std::is_floating_point_v<T>) {
      out += Number(static_cast<double>(items[i]));
    } else {
      out += std::to_string(static_cast<int64_t>(items[i]));
    }
  }
  return out + "]";
}

// An empty key is refused so that it shows as a pair of quotes instead of nothing. A leading digit
// is accepted; letters outside ASCII are not.
bool IsBareKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

// Printable's escaping; `quoted` also escapes quotes and backslashes.
std::string Escaped(std::string_view text, size_t max_bytes, bool quoted) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // The limit counts input bytes, not escaped output, and is checked only between characters:
    // with 60, a three-byte character that starts at 59 is kept whole and the cut comes at 62.
    // Text of exactly 60 bytes ends the loop first and gets no ellipsis.
    if (max_bytes > 0 && i >= max_bytes) {
      out += "\xe2\x80\xa6";  // …
      break;
    }
    char c = text[i];
    unsigned char byte = static_cast<unsigned char>(c);
    size_t length = devkit_support::Utf8SequenceLength(text, i);
    if (length == 0) {
      AppendHex(byte, &out);
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text.data() + i, length);
      i += length;
      continue;
    }
    switch (c) {
      // In quoted form a line break gives \n and a literal backslash followed by n gives \\n, so
      // the two stay apart; the bare form shows both as \n.
      case '"': out += quoted ? "\\\"" : "\""; break;
      case '\\': out += quoted ? "\\\\" : "\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20 || byte == 0x7f) {
          AppendHex(byte, &out);
        } else {
          out += c;
        }
    }
    ++i;
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view text, size_t max_bytes) {
  return "\"" + Escaped(text, max_bytes, true) + "\"";
}

std::string PrintableBare(std::string_view text) { return Escaped(text, 0, false); }

std::string Readable(const EncodableValue& value) {
  if (std::holds_alternative<std::monostate>(value)) return "null";
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
  if (const auto* l = std::get_if<int64_t>(&value)) return std::to_string(*l);
  if (const auto* d = std::get_if<double>(&value)) return Number(*d);
  // The 0 lifts Printable's default cut at 60 bytes, so strings inside values are shown in full.
  if (const auto* s = std::get_if<std::string>(&value)) return Printable(*s, 0);
  if (const auto* u8 = std::get_if<std::vector<uint8_t>>(&value)) return List(*u8);
  if (const auto* i32 = std::get_if<std::vector<int32_t>>(&value)) return List(*i32);
  if (const auto* i64 = std::get_if<std::vector<int64_t>>(&value)) return List(*i64);
  if (const auto* f64 = std::get_if<std::vector<double>>(&value)) return List(*f64);
  if (const auto* f32 = std::get_if<std::vector<float>>(&value)) return List(*f32);
  if (const auto* list = std::get_if<EncodableList>(&value)) {
    std::string out = "[";
    for (size_t i = 0; i < list->size(); ++i) {
      if (i > 0) out += ", ";
      out += Readable((*list)[i]);
    }
    return out + "]";
  }
  if (const auto* map = std::get_if<EncodableMap>(&value)) {
    return ReadableMap(*map, [](const EncodableValue&, const EncodableValue& item) {
      return Readable(item);
    });
  }
  return "<custom>";
}

std::string ReadableMap(
    const EncodableMap& map,
    const std::function<std::string(const EncodableValue&, const EncodableValue&)>& item_text) {
  std::string out = "{";
  bool first = true;
  // EncodableMap is ordered by key, so items appear in key order, not in the order they were
  // added. item_text also gets the key, which lets a caller word one entry differently.
  for (const auto& [key, item] : map) {
    if (!first) out += ", ";
    first = false;
    const auto* name = std::get_if<std::string>(&key);
    out += name && IsBareKey(*name) ? *name : Readable(key);
    out += ": " + item_text(key, item);
  }
  return out + "}";
}

}  // namespace torvane_cli
