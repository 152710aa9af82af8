// What the tests of this folder share: the check that a call got exactly one reply.
#ifndef TORVANE_TESTS_PLUGIN_MAINTENANCE_METHODS_MAINTENANCE_TEST_UTIL_H_
#define TORVANE_TESTS_PLUGIN_MAINTENANCE_METHODS_MAINTENANCE_TEST_UTIL_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin_session.h"

namespace torvane_test {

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
