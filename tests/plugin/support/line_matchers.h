// LineMatchers: the trace lines a test expects, each an exact text or a matcher (where a line shows
// an address), to compare with ElementsAreArray; made from texts and matchers, or from texts alone.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_LINE_MATCHERS_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_LINE_MATCHERS_H_

#include <gmock/gmock.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace torvane_test {

class LineMatchers : public std::vector<testing::Matcher<std::string>> {
 public:
  LineMatchers() = default;
  // Exact texts and matchers, in order.
  LineMatchers(std::initializer_list<testing::Matcher<std::string>> lines) : vector(lines) {}
  // Exact texts.
  LineMatchers(const std::vector<std::string>& texts) : vector(texts.begin(), texts.end()) {}
  // `texts` exactly, then `more`.
  LineMatchers(const std::vector<std::string>& texts, const LineMatchers& more)
      : LineMatchers(texts) {
    insert(end(), more.begin(), more.end());
  }
};

// A line "<text><address>", the address as the standard stream prints a pointer.
inline testing::Matcher<std::string> AddressLine(const std::string& text) {
  return testing::MatchesRegex(text + "\\w+");
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_LINE_MATCHERS_H_
