// What the tests of this folder share: the trace lines every call begins with, the four lines that
// precede every DirectIO, and the check that a call got exactly one reply.
#ifndef TORVANE_TESTS_PLUGIN_MAINTENANCE_METHODS_MAINTENANCE_TEST_UTIL_H_
#define TORVANE_TESTS_PLUGIN_MAINTENANCE_METHODS_MAINTENANCE_TEST_UTIL_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_session.h"

namespace torvane_test {

// Expected trace lines: exact texts, or matchers where a line shows an address.
using LineMatchers = std::vector<testing::Matcher<std::string>>;

// The standard error lines of a call of `method` up to its "called" line, followed by `rest`.
inline LineMatchers CallLines(const std::string& method, const std::string& called_line,
                              const LineMatchers& rest = {}) {
  LineMatchers lines = {testing::Eq(std::string("TorvanePlugin::HandleMethodCall")),
                        testing::Eq("method_call.method_name() = " + method),
                        testing::Eq(called_line)};
  lines.insert(lines.end(), rest.begin(), rest.end());
  return lines;
}

// A line "<text><address>", the address as the standard stream prints a pointer.
inline testing::Matcher<std::string> AddressLine(const std::string& text) {
  return testing::MatchesRegex(text + "\\w+");
}

// Whether the call was answered, and only once: the client wrapper reports a second answer, and
// a result destroyed unanswered, on standard error.
inline void ExpectOneReply(const CallOutcome& outcome) {
  EXPECT_NE(outcome.reply.kind, engine_driver::MethodReply::Kind::kNoReply) << "no reply";
  for (const std::string& line : outcome.err_lines) {
    EXPECT_THAT(line, testing::Not(testing::HasSubstr("Only one of Success, Error")));
    EXPECT_THAT(line, testing::Not(testing::HasSubstr("Failed to respond")));
  }
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_MAINTENANCE_METHODS_MAINTENANCE_TEST_UTIL_H_
