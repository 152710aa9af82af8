/*
 * Compares replies and scans trace text, without reporting to GoogleTest itself; the caller
 * decides what to do with each result.
 */
#include "reply_checks.h"

#include <cstdlib>

namespace sim_run {

std::string CompareReply(const engine_driver::MethodReply& reply,
                         const engine_driver::MethodReply& expected) {
  if (reply == expected) return std::string();
  return "replied " + engine_driver::Describe(reply) + ", expected " +
         engine_driver::Describe(expected);
}

bool OpenedReply(const engine_driver::MethodReply& reply) {
  if (reply.kind != engine_driver::MethodReply::Kind::kSuccess) return false;
  const auto* map = std::get_if<flutter::EncodableMap>(&reply.value);
  if (map == nullptr) return false;
  const auto code = map->find(flutter::EncodableValue("code"));
  // EncodableValue(0) holds an int32, and values of different types are unequal, so a code sent as
  // an int64 0 would not match.
  return code != map->end() && code->second == flutter::EncodableValue(0);
}

std::string WrapperWarning(const std::string& trace) {
  // The warnings are tried in this order, so the result is the first listed one that occurs, not
  // the earliest in the trace.
  for (const char* warning : {"Response can be set only once", "Failed to respond to a message",
                              "Only one of Success, Error, or NotImplemented"}) {
    const size_t at = trace.find(warning);
    if (at != std::string::npos) {
      const size_t end = trace.find('\n', at);
      return "the client wrapper reported: " + trace.substr(at, end == std::string::npos ? end : end - at);
    }
  }
  return std::string();
}

size_t LineCount(const std::string& trace) {
  size_t lines = 0;
  // Counts line ends: "a\nb" gives 1.
  for (char c : trace) lines += c == '\n' ? 1 : 0;
  return lines;
}

PrefixedLines CountPrefixed(const std::string& trace, const std::string& prefix) {
  PrefixedLines counted;
  size_t start = 0;
  while (start < trace.size()) {
    size_t end = trace.find('\n', start);
    if (end == std::string::npos) end = trace.size();
    if (trace.compare(start, prefix.size(), prefix) == 0) {
      ++counted.lines;
      // The number ends at the first character that is not a digit. With prefix "n=", the trace
      // "n=3 x\nm=4\nn=5" gives 2 lines and the sum 8.
      counted.sum += std::strtoull(trace.c_str() + start + prefix.size(), nullptr, 10);
    }
    start = end + 1;
  }
  return counted;
}

}  // namespace sim_run
