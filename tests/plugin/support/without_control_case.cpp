/*
 * Makes the calls against a plugin that got no control, with one session for each setup shared by
 * all its cases, so they run in the given order and what one leaves in the plugin reaches the
 * next.
 */
#include "without_control_case.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "call_lines.h"

namespace torvane_test {

void RunWithoutControlCases(const std::vector<WithoutControlCase>& cases) {
  for (const ControlSetup setup : {ControlSetup::kAbsent, ControlSetup::kRefused}) {
    PluginSession session(setup);
    for (const WithoutControlCase& c : cases) {
      SCOPED_TRACE(c.method);
      const CallOutcome outcome = session.Call(c.method, c.arguments);
      EXPECT_EQ(outcome.reply, c.reply);
      EXPECT_THAT(outcome.err_lines,
                  testing::ElementsAreArray(LineMatchers(EntryLines(c.method), c.lines)));
      EXPECT_THAT(outcome.out_lines, testing::IsEmpty());
    }
  }
}

}  // namespace torvane_test
