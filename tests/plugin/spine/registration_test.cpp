// Registration through the real plugin DLL in our engine: once, once per engine for two engines,
// twice with the same registrar, and without a usable control.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app_engine.h"
#include "call_lines.h"
#include "construction_lines.h"
#include "fake_cash_changer.h"
#include "method_catalogue.h"
#include "plugin_session.h"
#include "stream_capture.h"

namespace torvane_test {
namespace {

using engine_driver::AppEngine;
using engine_driver::MethodReply;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One call on `engine`; the reply and the lines written to standard error.
struct EngineCall {
  MethodReply reply;
  std::vector<std::string> err_lines;
};

EngineCall CallOn(AppEngine& engine, const std::string& method) {
  EngineCall outcome;
  StreamCapture capture;
  outcome.reply = engine.Call(method);
  capture.Stop();
  outcome.err_lines = capture.ErrLines();
  return outcome;
}

TEST(Registration, OnceConstructsOnePluginThatAnswersFromItsControl) {
  PluginSession session(ControlSetup::kFake,
                        [](fake::FakeCashChanger& fake) { fake.SetResult("ClaimDevice", 23); });

  EXPECT_EQ(session.registration_lines(), ConnectedConstructionLines());
  EXPECT_EQ(session.control().AdvisedSinkCount(), 1u);

  const CallOutcome outcome = session.Call(catalogue::kClaimDevice);
  EXPECT_EQ(outcome.reply, IntegerReply(23));
  EXPECT_EQ(outcome.calls, std::vector<std::string>{"ClaimDevice(10000)"});
  EXPECT_EQ(outcome.err_lines, CallLines(catalogue::kClaimDevice, {"claimDevice called 。。",
                                                                   "ClaimDevice result 。。 23"}));
}

TEST(Registration, TwoEnginesEachCallReachesTheEnginesOwnPlugin) {
  fake::FakeControlRegistration registration;
  registration.Next().SetResult("ClaimDevice", 11);
  AppEngine first;
  EXPECT_EQ(RegisterPlugin(first), ConnectedConstructionLines());
  registration.Next().SetResult("ClaimDevice", 22);
  AppEngine second;
  EXPECT_EQ(RegisterPlugin(second), ConnectedConstructionLines());

  // Two plugin objects, each with a control of its own.
  ASSERT_EQ(registration.CreatedCount(), 2u);
  fake::FakeCashChanger& first_fake = *registration.Created(0);
  fake::FakeCashChanger& second_fake = *registration.Created(1);
  first_fake.ClearCalls();
  second_fake.ClearCalls();

  struct Case {
    AppEngine* engine;
    int32_t expected;
    fake::FakeCashChanger* reached;
    fake::FakeCashChanger* untouched;
  };
  // Alternating, so that neither registration shadows the other.
  const Case cases[] = {
      {&first, 11, &first_fake, &second_fake},
      {&second, 22, &second_fake, &first_fake},
      {&first, 11, &first_fake, &second_fake},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("call " + std::to_string(i));
    const EngineCall outcome = CallOn(*c.engine, catalogue::kClaimDevice);
    EXPECT_EQ(outcome.reply, IntegerReply(c.expected));
    EXPECT_EQ(c.reached->Calls(), std::vector<std::string>{"ClaimDevice(10000)"});
    EXPECT_THAT(c.untouched->Calls(), IsEmpty());
    c.reached->ClearCalls();
  }

  // The second engine's shutdown destroys its own plugin only; the first engine goes on.
  {
    StreamCapture capture;
    second.DestroyRegistrar();
    capture.Stop();
    EXPECT_EQ(capture.ErrLines(), std::vector<std::string>{"TorvanePlugin destruct"});
  }
  EXPECT_EQ(second_fake.AdvisedSinkCount(), 0u);
  EXPECT_EQ(first_fake.AdvisedSinkCount(), 1u);
  const EngineCall after = CallOn(first, catalogue::kClaimDevice);
  EXPECT_EQ(after.reply, IntegerReply(11));
  EXPECT_EQ(first_fake.Calls(), std::vector<std::string>{"ClaimDevice(10000)"});
  EXPECT_THAT(second_fake.Calls(), IsEmpty());
}

TEST(Registration, TwiceWithTheSameRegistrarTheNewerPluginAnswersAndBothGoWithTheRegistrar) {
  fake::FakeControlRegistration registration;
  AppEngine engine;
  registration.Next().SetResult("ClaimDevice", 11);
  EXPECT_EQ(RegisterPlugin(engine), ConnectedConstructionLines());
  registration.Next().SetResult("ClaimDevice", 22);
  EXPECT_EQ(RegisterPlugin(engine), ConnectedConstructionLines());

  ASSERT_EQ(registration.CreatedCount(), 2u);
  fake::FakeCashChanger& earlier = *registration.Created(0);
  fake::FakeCashChanger& newer = *registration.Created(1);
  earlier.ClearCalls();
  newer.ClearCalls();

  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("call " + std::to_string(i));
    const EngineCall outcome = CallOn(engine, catalogue::kClaimDevice);
    EXPECT_EQ(outcome.reply, IntegerReply(22));
    EXPECT_EQ(newer.Calls(), std::vector<std::string>{"ClaimDevice(10000)"});
    EXPECT_THAT(earlier.Calls(), IsEmpty());
    newer.ClearCalls();
  }

  // The earlier plugin is still alive: still connected, still holding its control.
  EXPECT_EQ(earlier.AdvisedSinkCount(), 1u);
  EXPECT_GT(earlier.ExternalRefCount(), 1u);

  StreamCapture capture;
  engine.DestroyRegistrar();
  capture.Stop();
  EXPECT_EQ(capture.ErrLines(),
            (std::vector<std::string>{"TorvanePlugin destruct", "TorvanePlugin destruct"}));
  // Both gave everything up; only the registration's own reference on each fake is left.
  for (fake::FakeCashChanger* fake : {&earlier, &newer}) {
    EXPECT_EQ(fake->AdvisedSinkCount(), 0u);
    EXPECT_EQ(fake->ExternalRefCount(), 1u);
  }
}

// The answer to getPlatformVersion of a plugin that has its control, to compare with.
MethodReply PlatformVersionWithControl() {
  PluginSession session(ControlSetup::kFake);
  return session.Call(catalogue::kGetPlatformVersion).reply;
}

TEST(Registration, WithoutAControlThePluginIsRegisteredAndAnswersNotInitialized) {
  const MethodReply platform_version = PlatformVersionWithControl();
  ASSERT_EQ(platform_version.kind, MethodReply::Kind::kSuccess);
  const auto* version_text = std::get_if<std::string>(&platform_version.value);
  ASSERT_NE(version_text, nullptr);
  EXPECT_EQ(version_text->rfind("Windows ", 0), 0u) << *version_text;

  // Each step of the creation failing in turn; the trace names the step and its HRESULT.
  struct Case {
    const char* name;
    ControlSetup setup;
    PluginSession::Script script;
    const char* step;
    HRESULT hr;
  };
  const Case cases[] = {
      {"no class registered", ControlSetup::kAbsent, {}, "CoCreateInstance", REGDB_E_CLASSNOTREG},
      {"creation refused", ControlSetup::kRefused, {}, "CoCreateInstance", E_ACCESSDENIED},
      {"running refused", ControlSetup::kFake,
       [](fake::FakeCashChanger& fake) { fake.AnswerRunnable(CO_E_SERVER_EXEC_FAILURE); },
       "OleRun", CO_E_SERVER_EXEC_FAILURE},
      {"dual interface refused", ControlSetup::kFake,
       [](fake::FakeCashChanger& fake) { fake.RefuseInterface(fake::kControlIid); },
       "QueryInterface", E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSession session(c.setup, c.script);
    EXPECT_EQ(session.registration_lines(), ConstructionLinesWithoutControl(c.step, c.hr));

    const CallOutcome version = session.Call(catalogue::kGetPlatformVersion);
    EXPECT_EQ(version.reply, platform_version);
    EXPECT_EQ(version.err_lines, CallLines(catalogue::kGetPlatformVersion));

    const CallOutcome open = session.Call(catalogue::kOpenCashChanger);
    EXPECT_EQ(open.reply, NotInitializedError());
    EXPECT_EQ(open.err_lines,
              CallLines(catalogue::kOpenCashChanger, {"openCashChange called 。。"}));
    EXPECT_THAT(open.out_lines, IsEmpty());
    EXPECT_THAT(open.calls, IsEmpty());

    if (session.has_control()) {
      // The object that could not be used was released at once, and never called.
      EXPECT_EQ(session.control().ExternalRefCount(), 1u);
      EXPECT_EQ(session.control().AdvisedSinkCount(), 0u);
    }
  }
}

}  // namespace
}  // namespace torvane_test
