// What the channel's codec never delivers, on the plugin object itself: a call whose arguments
// pointer is null, and DirectIO given a null string (which stands for the empty string).
#include <windows.h>
#include <oleauto.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app_engine.h"
#include "call_lines.h"
#include "direct_plugin.h"
#include "fake_cash_changer.h"
#include "line_matchers.h"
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
  struct Case {
    const char* method;
    const char* called_line;
    std::vector<std::string> lines;
    MethodReply reply;
  };
  const MethodReply param_map = StatusMapReply(-1, Int(0), "param error");
  const std::vector<Case> cases = {
      {"endDeposit", "endDeposit called 。。", {"endDeposit param error 。。1"}, IntegerReply(-1)},
      {"dispenseChange", "dispenseChange called 。。", {"dispenseChange param error 。。1"},
       param_map},
      {"dispenseCash", "dispenseCash called 。。", {"dispenseCash param error 。。1"}, param_map},
      {"collectAll", "collectAll called 。。", {"endDeposit param error 。。1"}, IntegerReply(-1)},
      {"changer_di_status", "changer_di_status called 。。",
       {"changer_di_status param error 。。1"}, ErrorReply("param error")},
      {"supplyCounts", "getSupplyCounts called 。。", {"getSupplyCounts param error 。。1"},
       StatusMapReply(-1, Int(0), "getSupplyCounts param error 1")},
      // The outside dispensing methods answer -1 without a line.
      {"dispenseCashOutside", "dispenseCashOutside called 。。", {}, IntegerReply(-1)},
      {"dispenseChangeOutside", "dispenseChangeOutside called 。。", {}, IntegerReply(-1)},
  };
  CapturedPlugin direct;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    const CallOutcome outcome = direct.CallWithoutArguments(c.method);
    EXPECT_EQ(outcome.reply, c.reply);
    EXPECT_THAT(outcome.err_lines,
                ElementsAreArray(LineMatchers(CallLines(c.method, {c.called_line}), c.lines)));
    EXPECT_THAT(outcome.calls, IsEmpty());
    EXPECT_THAT(outcome.out_lines, IsEmpty());
  }
}

TEST(NullArguments, MethodsThatTakeNoArgumentsRunAsUsual) {
  struct Case {
    const char* method;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"checkChangerStatus", {"CheckHealth(1)"}},
      {"errorRestore", {"ClearInput()"}},
      {"startSupply", {"DirectIO(26, 0, \"\")"}},
      {"countClear", {"DirectIO(19, 0, \"\")"}},
      {"reset", {"DirectIO(1, 0, \"\")"}},
      {"beginDepositOutside", {"DirectIO(27, 0, \"\")"}},
      {"beginCashReturn", {"DirectIO(30, 0, \"\")"}},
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
