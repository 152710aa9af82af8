// What the channel's codec never delivers, on the plugin object itself: a call whose arguments
// pointer is null, and DirectIO given a null string (which stands for the empty string).
#include <windows.h>
#include <oleauto.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_engine.h"
#include "call_lines.h"
#include "direct_plugin.h"
#include "fake_cash_changer.h"
#include "line_matchers.h"
#include "method_catalogue.h"
#include "plugin_session.h"
#include "stream_capture.h"
#include "plugin/torvane_plugin.h"

namespace torvane_test {
namespace {

using engine_driver::MethodReply;
using flutter::EncodableValue;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// The plugin object against a fake control of its own, or none, with its construction and
// destruction captured, and what one call to it gave.
class CapturedPlugin {
 public:
  // With `with_control` false, no control class is registered: the plugin holds no control.
  explicit CapturedPlugin(bool with_control = true) {
    if (with_control) registration_ = std::make_unique<fake::FakeControlRegistration>();
    StreamCapture capture;
    direct_ = std::make_unique<DirectPlugin>();
    capture.Stop();
    if (registration_) control().ClearCalls();
  }

  ~CapturedPlugin() {
    StreamCapture capture;
    direct_.reset();
  }

  fake::FakeCashChanger& control() { return *registration_->Created(0); }
  torvane::TorvanePlugin& plugin() { return direct_->plugin(); }
  std::unique_ptr<flutter::MethodResult<EncodableValue>> Result() { return direct_->Result(); }

  // Runs `body` with the streams captured and the fake's log cleared.
  template <typename Body>
  CallOutcome Run(Body body) {
    direct_->TakeReplies();
    if (registration_) control().ClearCalls();
    CallOutcome outcome;
    {
      StreamCapture capture;
      body();
      capture.Stop();
      outcome.err_lines = capture.ErrLines();
      outcome.out_lines = capture.OutLines();
    }
    if (registration_) outcome.calls = control().Calls();
    const std::vector<MethodReply> replies = direct_->TakeReplies();
    EXPECT_EQ(replies.size(), 1u) << "replies";
    if (!replies.empty()) outcome.reply = replies.front();
    return outcome;
  }

  // `method` with a null arguments pointer.
  CallOutcome CallWithoutArguments(const std::string& method) {
    return Run([&] { direct_->CallWithoutArguments(method); });
  }

 private:
  std::unique_ptr<fake::FakeControlRegistration> registration_;
  std::unique_ptr<DirectPlugin> direct_;
};

TEST(NullArguments, EachMethodThatReadsArgumentsAnswersItsOwnWay) {
  struct Answer {
    std::vector<std::string> lines;  // after the "called" line
    MethodReply reply;
  };
  const MethodReply param_map = StatusMapReply(-1, Int(0), "param error");
  // For each method of the catalogue that reads arguments.
  const std::map<std::string, Answer> answers = {
      {catalogue::kEndDeposit, {{"endDeposit param error 。。1"}, IntegerReply(-1)}},
      {catalogue::kDispenseChange, {{"dispenseChange param error 。。1"}, param_map}},
      {catalogue::kDispenseCash, {{"dispenseCash param error 。。1"}, param_map}},
      {catalogue::kCollectAll, {{"endDeposit param error 。。1"}, IntegerReply(-1)}},
      {catalogue::kChangerDiStatus,
       {{"changer_di_status param error 。。1"}, ErrorReply("param error")}},
      {catalogue::kSupplyCounts,
       {{"getSupplyCounts param error 。。1"},
        StatusMapReply(-1, Int(0), "getSupplyCounts param error 1")}},
      // The outside dispensing methods answer -1 without a line, and the choice of the device
      // thread its param error.
      {catalogue::kDispenseCashOutside, {{}, IntegerReply(-1)}},
      {catalogue::kDispenseChangeOutside, {{}, IntegerReply(-1)}},
      {catalogue::kUseDeviceThread, {{}, ErrorReply("param error")}},
  };
  CapturedPlugin direct;
  size_t answered = 0;
  for (const catalogue::Method& method : catalogue::Methods()) {
    if (method.keys.empty()) continue;
    SCOPED_TRACE(method.name);
    const auto answer = answers.find(method.name);
    if (answer == answers.end()) {
      ADD_FAILURE() << "no answer given here for " << method.name << ", which reads arguments";
      continue;
    }
    ++answered;
    const CallOutcome outcome = direct.CallWithoutArguments(method.name);
    EXPECT_EQ(outcome.reply, answer->second.reply);
    EXPECT_THAT(outcome.err_lines,
                ElementsAreArray(LineMatchers(CallLines(method.name, {method.called_line}),
                                              answer->second.lines)));
    EXPECT_THAT(outcome.calls, IsEmpty());
    EXPECT_THAT(outcome.out_lines, IsEmpty());
  }
  EXPECT_EQ(answered, answers.size()) << "answers given for a method that reads no arguments";
}

TEST(NullArguments, MethodsThatTakeNoArgumentsRunAsUsual) {
  struct Case {
    const char* method;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {catalogue::kCheckChangerStatus, {"CheckHealth(1)"}},
      {catalogue::kErrorRestore, {"ClearInput()"}},
      {catalogue::kStartSupply, {"DirectIO(26, 0, \"\")"}},
      {catalogue::kCountClear, {"DirectIO(19, 0, \"\")"}},
      {catalogue::kReset, {"DirectIO(1, 0, \"\")"}},
      {catalogue::kBeginDepositOutside, {"DirectIO(27, 0, \"\")"}},
      {catalogue::kBeginCashReturn, {"DirectIO(30, 0, \"\")"}},
  };
  CapturedPlugin direct;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const CallOutcome outcome = direct.CallWithoutArguments(c.method);
    EXPECT_EQ(outcome.reply, IntegerReply(0));
    EXPECT_EQ(outcome.calls, c.calls);
  }
}

// A null string reaches the control as a null BSTR and prints as empty text.
TEST(NullString, DirectIOMethodPassesItAndPrintsItEmpty) {
  CapturedPlugin direct;
  direct.control().SetResult("DirectIO", 0);
  const CallOutcome outcome = direct.Run([&] {
    direct.plugin().core()->DirectIOMethod(direct.Result(), 26, 5, torvane::UniqueBstr());
  });
  EXPECT_EQ(outcome.reply, IntegerReply(0));
  EXPECT_THAT(outcome.calls, ElementsAre("DirectIO(26, 5, null)"));
  EXPECT_THAT(outcome.err_lines, ElementsAre("DirectIOMethod26start 。。",
                                             "DirectIOMethod26 end 。。 0"));
  EXPECT_EQ(outcome.out_lines, DirectIOLines(26, 5, ""));
}

// Without a control, the routine fails at DirectIO itself, before the four lines are written,
// and answers the failure.
TEST(NullString, DirectIOMethodWithoutControlAnswersTheFailure) {
  CapturedPlugin direct(false);
  const CallOutcome outcome = direct.Run([&] {
    direct.plugin().core()->DirectIOMethod(direct.Result(), 19, 0,
                                   torvane::UniqueBstr(::SysAllocString(L"")));
  });
  EXPECT_EQ(outcome.reply, ComErrorReply("DirectIO", E_POINTER));
  EXPECT_THAT(outcome.err_lines, ElementsAre("DirectIOMethod19start 。。"));
  EXPECT_THAT(outcome.out_lines, IsEmpty());
}

// The four lines show the command, the data and the text as they are passed in.
TEST(DirectIOLines, ShowTheCommandDataAndText) {
  struct Case {
    long command;
    long data;
    const wchar_t* text;  // null: a null BSTR
    std::string printed;
  };
  const std::vector<Case> cases = {
      {29, 0, L"1000:2,500:1;10000:1", "1000:2,500:1;10000:1"},
      {28, -3, L"", ""},
      {9, 458755, nullptr, ""},
      {-1, 2147483647, L"a b", "a b"},
  };
  fake::FakeControlRegistration registration;
  torvane::CashChangerControl control = torvane::CashChangerControl::Create();
  ASSERT_TRUE(control);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    BSTR text = c.text != nullptr ? ::SysAllocString(c.text) : nullptr;
    long data = c.data;
    StreamCapture capture;
    control.DirectIO(c.command, &data, &text);
    capture.Stop();
    ::SysFreeString(text);
    EXPECT_EQ(capture.OutLines(), DirectIOLines(c.command, c.data, c.printed));
    EXPECT_THAT(capture.ErrLines(), IsEmpty());
  }
}

}  // namespace
}  // namespace torvane_test
