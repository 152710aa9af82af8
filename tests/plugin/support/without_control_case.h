// WithoutControlCase: a call to a plugin that holds no control, with the reply and the trace lines
// it must give. RunWithoutControlCases makes every call with no control class registered, and
// again with a class that refuses creation. NotInitializedReply and NotInitializedLines give what
// the method catalogue says a method that needs the control answers and writes then.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_WITHOUT_CONTROL_CASE_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_WITHOUT_CONTROL_CASE_H_

#include <flutter/encodable_value.h>

#include <string>
#include <vector>

#include "line_matchers.h"
#include "method_catalogue.h"
#include "plugin_session.h"

namespace torvane_test {

struct WithoutControlCase {
  const char* method;
  flutter::EncodableValue arguments;
  engine_driver::MethodReply reply;
  // Standard error, after the dispatcher's two lines and the method's "called" line.
  LineMatchers lines = {};
};

// In one session for each of the two setups, every case in turn: the reply, the standard error
// lines, and nothing on standard output.
void RunWithoutControlCases(const std::vector<WithoutControlCase>& cases);

// The not-initialized reply of `method`, a method that needs the control (a failure of the test
// for one that runs without it).
engine_driver::MethodReply NotInitializedReply(const catalogue::Method& method);

// The lines `method` writes before its not-initialized reply, after the dispatcher's two: its
// "called" line, then the not-initialized line when it writes one.
std::vector<std::string> NotInitializedLines(const catalogue::Method& method);

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_WITHOUT_CONTROL_CASE_H_
