/*
 * Runs calls against a plugin that holds no control and compares replies and trace lines, and
 * turns a method's catalogue entry into the reply and lines to expect of it.
 */
#include "method_catalogue.h"
#include "without_control_case.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "call_lines.h"

namespace torvane_test {

using catalogue::WithoutControl;

void RunWithoutControlCases(const std::vector<WithoutControlCase>& cases) {
  for (const ControlSetup setup : {ControlSetup::kAbsent, ControlSetup::kRefused}) {
    PluginSession session(setup);
    for (const WithoutControlCase& c : cases) {
      // A failed EXPECT does not stop the loop, so the method's name is attached to each failure
      // to tell the cases apart.
      SCOPED_TRACE(c.method);
      const CallOutcome outcome = session.Call(c.method, c.arguments);
      EXPECT_EQ(outcome.reply, c.reply);
      EXPECT_THAT(outcome.err_lines,
                  testing::ElementsAreArray(LineMatchers(EntryLines(c.method), c.lines)));
      EXPECT_THAT(outcome.out_lines, testing::IsEmpty());
    }
  }
}

engine_driver::MethodReply NotInitializedReply(const catalogue::Method& method) {
  switch (method.without_control) {
    case WithoutControl::kNotInitializedError:
      return NotInitializedError();
    case WithoutControl::kNotInitializedStatusMap:
      return NotInitializedStatusMap();
    case WithoutControl::kNotInitializedInteger:
      return IntegerReply(-1);
    case WithoutControl::kRuns:
      break;
  }
  // kRuns ends up here: ADD_FAILURE marks the test failed but does not leave the function, so a
  // default reply is still returned.
  ADD_FAILURE() << method.name << " needs no control: it has no not-initialized reply";
  return engine_driver::MethodReply();
}

std::vector<std::string> NotInitializedLines(const catalogue::Method& method) {
  std::vector<std::string> lines;
  // Both lines are optional, so the result holds none, one or two; the check also keeps a null
  // called_line from being made into a std::string.
  if (method.called_line != nullptr) lines.push_back(method.called_line);
  if (method.traces_not_initialized) lines.push_back(catalogue::kNotInitializedLine);
  return lines;
}

}  // namespace torvane_test
