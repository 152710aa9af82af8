/*
 * Finds the client wrapper's two warnings by fixed fragments of their text in a call's captured
 * standard error, and joins that with the recorded reply to decide that the call was answered
 * exactly once.
 */
#include "one_reply.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace torvane_test {

std::vector<std::string> WrapperWarnings(const std::vector<std::string>& err_lines) {
  std::vector<std::string> warnings;
  for (const std::string& line : err_lines) {
    if (line.find("Failed to respond") != std::string::npos ||
        line.find("Only one of Success") != std::string::npos) {
      warnings.push_back(line);
    }
  }
  return warnings;
}

void ExpectOneReply(const CallOutcome& outcome) {
  // The reply kind alone cannot show a second answer, which appears only as a warning line.
  // EXPECT, unlike ASSERT, lets the checks below run even when this one fails.
  EXPECT_NE(outcome.reply.kind, engine_driver::MethodReply::Kind::kNoReply) << "no reply";
  EXPECT_THAT(WrapperWarnings(outcome.err_lines), testing::IsEmpty());
  // Line by line as well, so that a failure names the line.
  for (const std::string& line : outcome.err_lines) {
    EXPECT_THAT(line, testing::Not(testing::HasSubstr("Only one of Success, Error")));
    EXPECT_THAT(line, testing::Not(testing::HasSubstr("Failed to respond")));
  }
}

}  // namespace torvane_test
