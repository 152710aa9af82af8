// The check of what a call wrote to standard error against what its case expects: nothing at all
// when the case expects no message, and otherwise text that contains the expected message.
#ifndef TESTS_DEVKIT_STDERR_MESSAGES_H_
#define TESTS_DEVKIT_STDERR_MESSAGES_H_

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

inline void ExpectMessages(const std::string& written, const std::string& expected) {
  if (expected.empty()) {
    EXPECT_EQ(written, "");
  } else {
    EXPECT_THAT(written, ::testing::HasSubstr(expected));
  }
}

#endif  // TESTS_DEVKIT_STDERR_MESSAGES_H_
