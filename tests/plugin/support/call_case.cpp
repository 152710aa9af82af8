/*
 * Runs one scripted call and compares its outcome part by part with non-fatal checks, so a
 * mismatch in one part does not hide the others and the outcome is still returned.
 */
#include "call_case.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "one_reply.h"

namespace torvane_test {

CallOutcome RunCallCase(PluginSession& session, const CallCase& c) {
  if (c.script) c.script(session.control());
  const CallOutcome outcome = session.Call(c.method, c.arguments);
  ExpectOneReply(outcome);
  EXPECT_EQ(outcome.reply, c.reply);
  EXPECT_EQ(outcome.calls, c.calls);
  // The expected lines are matchers, not plain strings: one per line, in order.
  EXPECT_THAT(outcome.err_lines, testing::ElementsAreArray(c.err_lines));
  EXPECT_EQ(outcome.out_lines, c.out_lines);
  // Every member was called with the types the control declares.
  EXPECT_THAT(session.control().Rejections(), testing::IsEmpty());
  return outcome;
}

}  // namespace torvane_test
