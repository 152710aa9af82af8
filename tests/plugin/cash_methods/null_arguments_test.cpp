// A call whose arguments pointer is null, which the channel's codec never produces (it decodes a
// missing value as a null value): the methods that read arguments answer it with their
// no-arguments line and their param-error reply, without touching the control. The plugin object
// is made directly and called with such a MethodCall.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <flutter/method_call.h>
#include <flutter/method_result_functions.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_cash_changer.h"
#include "method_case.h"
#include "plugin_session.h"
#include "stream_capture.h"
#include "torvane_plugin.h"

namespace torvane_test {
namespace {

using engine_driver::MethodReply;
using flutter::EncodableValue;

// A result object that keeps what it is answered with; `replies` counts every answer.
std::unique_ptr<flutter::MethodResult<EncodableValue>> Recorder(std::vector<MethodReply>* replies) {
  return std::make_unique<flutter::MethodResultFunctions<EncodableValue>>(
      [replies](const EncodableValue* value) {
        replies->push_back(MethodReply::Success(value != nullptr ? *value : EncodableValue()));
      },
      [replies](const std::string& code, const std::string& message,
                const EncodableValue* details) {
        replies->push_back(
            MethodReply::Error(code, message, details != nullptr ? *details : EncodableValue()));
      },
      [replies]() { replies->push_back(MethodReply::NotImplemented()); });
}

struct NullArgumentsCase {
  std::string method;
  std::string line;
  MethodReply reply;
};

TEST(NullArguments, EachMethodAnswersItsParamErrorOnce) {
  const MethodReply param_error_map = StatusMapReply(-1, EncodableValue(0), "param error");
  const std::vector<NullArgumentsCase> cases = {
      {"endDeposit", "endDeposit param error 。。1", IntegerReply(-1)},
      {"dispenseChange", "dispenseChange param error 。。1", param_error_map},
      {"dispenseCash", "dispenseCash param error 。。1", param_error_map},
      {"collectAll", "endDeposit param error 。。1", IntegerReply(-1)},
  };
  fake::FakeControlRegistration registration;
  for (const NullArgumentsCase& row : cases) {
    SCOPED_TRACE(row.method);
    std::unique_ptr<torvane::TorvanePlugin> plugin;
    {
      StreamCapture construction;
      plugin = std::make_unique<torvane::TorvanePlugin>();
    }
    ASSERT_GT(registration.CreatedCount(), 0u);
    fake::FakeCashChanger* control = registration.Created(registration.CreatedCount() - 1);
    control->ClearCalls();

    std::vector<MethodReply> replies;
    StreamCapture capture;
    plugin->HandleMethodCall(flutter::MethodCall<EncodableValue>(row.method, nullptr),
                             Recorder(&replies));
    capture.Stop();

    EXPECT_EQ(replies, std::vector<MethodReply>{row.reply});
    EXPECT_EQ(capture.ErrLines(), Joined({EntryLines(row.method), {row.line}}));
    EXPECT_THAT(capture.OutLines(), ::testing::IsEmpty());
    EXPECT_THAT(control->Calls(), ::testing::IsEmpty());
    StreamCapture destruction;
    plugin.reset();
  }
}

}  // namespace
}  // namespace torvane_test
