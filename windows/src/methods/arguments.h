// Reading a call's arguments. The app sends a map keyed by strings; each method reads the keys it
// needs and answers a missing or unusable one in its own way, so a lookup tells which of these it
// found. Values are read only by pointer access: a value of another kind counts as wrong, never as
// an error raised mid-method.
#ifndef TORVANE_WINDOWS_SRC_METHODS_ARGUMENTS_H_
#define TORVANE_WINDOWS_SRC_METHODS_ARGUMENTS_H_

#include <cstdint>
#include <string>
#include <variant>

#include "calls/channel_types.h"

namespace torvane {

enum class ArgumentStatus {
  kFound,
  kNoArguments,  // the call carries no arguments value at all
  kNotAMap,      // the arguments are not a map (a null value included)
  kMissing,      // the map has no such key
  kWrongKind,    // the key holds a value of another kind
};

template <typename T>
struct Argument {
  ArgumentStatus status;
  const T* value;  // set only when found
};

// The value of kind T under the string key `key` of the call's argument map.
template <typename T>
Argument<T> ReadArgument(const MethodCall& method_call, const char* key) {
  const flutter::EncodableValue* arguments = method_call.arguments();
  if (arguments == nullptr) return {ArgumentStatus::kNoArguments, nullptr};
  const auto* map = std::get_if<flutter::EncodableMap>(arguments);
  if (map == nullptr) return {ArgumentStatus::kNotAMap, nullptr};
  const auto entry = map->find(flutter::EncodableValue(std::string(key)));
  if (entry == map->end()) return {ArgumentStatus::kMissing, nullptr};
  const T* value = std::get_if<T>(&entry->second);
  if (value == nullptr) return {ArgumentStatus::kWrongKind, nullptr};
  return {ArgumentStatus::kFound, value};
}

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_METHODS_ARGUMENTS_H_
