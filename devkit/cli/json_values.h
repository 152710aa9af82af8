// JSON and the channel's values: the arguments of a session line, parsed with nlohmann/json into
// an EncodableValue, and any EncodableValue (a reply, an event's arguments) as JSON.
//
// JSON to value: an object becomes an EncodableMap with string keys (a key given twice keeps its
// last value), an array an EncodableList, a string a std::string, true/false a bool, null the null
// value; an integer becomes an int32 when it fits and an int64 otherwise, a number with a fraction
// or an exponent a double. An integer beyond the 64-bit range, a number beyond the range of a
// double and nesting deeper than kMaxJsonDepth are refused, never rounded or cut.
//
// Value to JSON: int32, int64 and double as numbers, strings, maps as objects (keys that are not
// strings are written as their JSON text), lists and typed lists as arrays, null; a custom value
// as null.
#ifndef DEVKIT_CLI_JSON_VALUES_H_
#define DEVKIT_CLI_JSON_VALUES_H_

#include <flutter/encodable_value.h>

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace torvane_cli {

// Objects and arrays nested deeper than this are refused.
constexpr size_t kMaxJsonDepth = 100;

struct JsonParse {
  bool ok = false;
  flutter::EncodableValue value;
  // When !ok: what is wrong, and (when has_position) the byte offset in the text where the
  // parser stopped.
  std::string error;
  bool has_position = false;
  size_t position = 0;
};

// Parses `text` as exactly one JSON value (blanks around it allowed).
JsonParse ParseJsonValue(std::string_view text);

// The JSON form of a value.
nlohmann::ordered_json ToJson(const flutter::EncodableValue& value);

// One line of compact JSON text. Bytes that are not UTF-8 in strings are replaced by U+FFFD.
std::string JsonText(const nlohmann::ordered_json& json);

}  // namespace torvane_cli

#endif  // DEVKIT_CLI_JSON_VALUES_H_
