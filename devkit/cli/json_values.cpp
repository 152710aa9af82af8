// JSON text to EncodableValue through nlohmann/json's SAX parser (building the value directly,
// with the depth and range checks), and EncodableValue to nlohmann/json.
#include "json_values.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace torvane_cli {
namespace {

using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using Json = nlohmann::json;

// Builds the value from the parser's events. Returning false stops the parser.
class ValueBuilder {
 public:
  bool null() { return Add(EncodableValue()); }
  bool boolean(bool value) { return Add(EncodableValue(value)); }

  // The parser sends negative integers here and the others to number_unsigned. Both pick the
  // narrowest type that fits: -5 becomes an int32_t, -3000000000 an int64_t.
  bool number_integer(Json::number_integer_t value) {
    if (value >= std::numeric_limits<int32_t>::min() &&
        value <= std::numeric_limits<int32_t>::max()) {
      return Add(EncodableValue(static_cast<int32_t>(value)));
    }
    return Add(EncodableValue(static_cast<int64_t>(value)));
  }

  // 2147483647 is still an int32_t and 2147483648 an int64_t. From 9223372036854775808 on, the
  // value fits uint64_t but not int64_t, and is refused.
  bool number_unsigned(Json::number_unsigned_t value) {
    if (value <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      return Add(EncodableValue(static_cast<int32_t>(value)));
    }
    if (value <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return Add(EncodableValue(static_cast<int64_t>(value)));
    }
    return Fail("the integer " + std::to_string(value) + " is beyond the 64-bit range");
  }

  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    // The parser hands an integer too large for 64 bits over as a double: refuse it, so it is
    // never sent rounded.
    if (text.find_first_of(".eE") == std::string::npos) {
      return Fail("the integer " + text + " is beyond the 64-bit range");
    }
    if (!std::isfinite(value)) {
      return Fail("the number " + text + " is beyond the range of a double");
    }
    return Add(EncodableValue(static_cast<double>(value)));
  }

  bool string(Json::string_t& value) { return Add(EncodableValue(std::move(value))); }

  bool binary(Json::binary_t&) { return Fail("binary values are not JSON text"); }

  bool start_object(std::size_t) { return Open(EncodableValue(EncodableMap())); }
  // The key waits in the open object's frame until its value is complete, which may be after many
  // nested events.
  bool key(Json::string_t& value) {
    frames_.back().key = std::move(value);
    return true;
  }
  bool end_object() { return Close(); }

  bool start_array(std::size_t) { return Open(EncodableValue(EncodableList())); }
  bool end_array() { return Close(); }

  bool parse_error(std::size_t position, const std::string& last_token,
                   const nlohmann::detail::exception& e) {
    // The lexer reports a number beyond a double's range itself.
    constexpr int kNumberOverflow = 406;
    // The library's own number error is reworded to match the messages above. It goes through Fail
    // and thus carries no position.
    if (error_.empty() && e.id == kNumberOverflow) {
      std::string number = last_token.size() > 40 ? last_token.substr(0, 40) + "..." : last_token;
      return Fail(last_token.find_first_of(".eE") == std::string::npos
                      ? "the integer " + number + " is beyond the 64-bit range"
                      : "the number " + number + " is beyond the range of a double");
    }
    // Only the first error is kept.
    if (error_.empty()) {
      error_ = Describe(e.what());
      // The parser counts the characters read, so the offending one is at the count less one. At 0
      // nothing was read, and the subtraction would wrap around.
      position_ = position > 0 ? position - 1 : 0;
      has_position_ = true;
    }
    return false;
  }

  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  size_t position() const { return position_; }
  bool has_position() const { return has_position_; }
  EncodableValue TakeRoot() { return std::move(root_); }

 private:
  // One object or array that is still open; `key` is used only for objects.
  struct Frame {
    EncodableValue container;
    std::string key;
  };

  // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 4:
  // syntax error while parsing value - invalid literal; last read: 'tru'": keep what follows the
  // column, as the line and column are those of the JSON text, not of the session's line.
  static std::string Describe(const std::string& what) {
    size_t colon = what.find(": ");
    if (what.rfind("[json.exception.parse_error", 0) == 0 && colon != std::string::npos) {
      return what.substr(colon + 2);
    }
    return what;
  }

  bool Fail(std::string error) {
    error_ = std::move(error);
    return false;
  }

  // Each open container is one frame, so the size of the stack is the depth. Plain values open no
  // frame and do not count. The limit also bounds the recursion of ToJson on a parsed value.
  bool Open(EncodableValue container) {
    if (frames_.size() >= kMaxJsonDepth) {
      return Fail("objects and arrays are nested deeper than " + std::to_string(kMaxJsonDepth) +
                  " levels");
    }
    frames_.push_back(Frame{std::move(container), std::string()});
    return true;
  }

  bool Close() {
    // Moved out before the pop, which destroys the frame. The finished container then goes to its
    // parent like any other value.
    EncodableValue done = std::move(frames_.back().container);
    frames_.pop_back();
    return Add(std::move(done));
  }

  // With no frame open the value is the root. For {"a":{"b":1}}, 1 goes into the inner map under
  // "b", and when that map closes it goes into the outer one under "a". A repeated key keeps its
  // last value.
  bool Add(EncodableValue value) {
    if (frames_.empty()) {
      root_ = std::move(value);
      return true;
    }
    Frame& top = frames_.back();
    if (auto* list = std::get_if<EncodableList>(&top.container)) {
      list->push_back(std::move(value));
    } else if (auto* map = std::get_if<EncodableMap>(&top.container)) {
      (*map)[EncodableValue(top.key)] = std::move(value);
    }
    return true;
  }

  std::vector<Frame> frames_;
  EncodableValue root_;
  std::string error_;
  size_t position_ = 0;
  bool has_position_ = false;
};

template <typename T>
nlohmann::ordered_json ArrayOf(const std::vector<T>& items) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const T& item : items) array.push_back(item);
  return array;
}

}  // namespace

// The whole text must be one JSON value; anything but whitespace after it is an error. On failure
// `ok` is not set, and a position is given just for syntax errors, not for values out of range or
// nested too deep.
JsonParse ParseJsonValue(std::string_view text) {
  JsonParse parse;
  ValueBuilder builder;
  bool parsed = false;
  try {
    // False both when the builder stops the parser and when the syntax is wrong; the builder's
    // error tells which.
    parsed = Json::sax_parse(text.begin(), text.end(), &builder);
  } catch (const std::exception& e) {
    parse.error = std::string("the JSON could not be read: ") + e.what();
    return parse;
  }
  if (!parsed || builder.failed()) {
    parse.error = builder.failed() ? builder.error() : "not a JSON value";
    parse.has_position = builder.has_position();
    parse.position = builder.position();
    return parse;
  }
  parse.ok = true;
  parse.value = builder.TakeRoot();
  return parse;
}

// Tests the alternatives of the variant one by one. Typed number lists and plain lists all become
// JSON arrays, so the element type is not visible in the output.
nlohmann::ordered_json ToJson(const flutter::EncodableValue& value) {
  using nlohmann::ordered_json;
  if (std::holds_alternative<std::monostate>(value)) return nullptr;
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  if (const auto* i = std::get_if<int32_t>(&value)) return *i;
  if (const auto* l = std::get_if<int64_t>(&value)) return *l;
  // A NaN or an infinity has no JSON form, and the library writes it as null.
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  if (const auto* u8 = std::get_if<std::vector<uint8_t>>(&value)) return ArrayOf(*u8);
  if (const auto* i32 = std::get_if<std::vector<int32_t>>(&value)) return ArrayOf(*i32);
  if (const auto* i64 = std::get_if<std::vector<int64_t>>(&value)) return ArrayOf(*i64);
  if (const auto* f64 = std::get_if<std::vector<double>>(&value)) return ArrayOf(*f64);
  if (const auto* f32 = std::get_if<std::vector<float>>(&value)) {
    ordered_json array = ordered_json::array();
    // Widening shows the exact float, so 0.1f is written as 0.10000000149011612.
    for (float item : *f32) array.push_back(static_cast<double>(item));
    return array;
  }
  if (const auto* list = std::get_if<EncodableList>(&value)) {
    ordered_json array = ordered_json::array();
    for (const EncodableValue& item : *list) array.push_back(ToJson(item));
    return array;
  }
  if (const auto* map = std::get_if<EncodableMap>(&value)) {
    ordered_json object = ordered_json::object();
    for (const auto& [key, item] : *map) {
      const auto* name = std::get_if<std::string>(&key);
      // JSON keys must be strings, while these maps allow any value as a key. Other keys are
      // written as their JSON text: the integer 5 becomes "5".
      object[name ? *name : JsonText(ToJson(key))] = ToJson(item);
    }
    return object;
  }
  return nullptr;  // a custom value: the standard codec never yields one
}

std::string JsonText(const nlohmann::ordered_json& json) {
  // An indent of -1 keeps everything on one line, as JSON Lines needs. Non-ASCII text is written
  // as it is, and invalid UTF-8 becomes the replacement character, where the default handler would
  // throw.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace torvane_cli
