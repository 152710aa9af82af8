// The plugin object's connection to the control, through the plugin DLL in our engine: what
// construction connects, what "setEventsListener" and "removeEventsListener" do in each state,
// how each failure of the connection is traced and retried, and what destruction gives back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <olectl.h>

#include <functional>
#include <string>
#include <vector>

#include "call_lines.h"
#include "construction_lines.h"
#include "event_test_support.h"
#include "plugin_session.h"
#include "stream_capture.h"

namespace torvane_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

TEST(CreationFailure, LeavesAPluginThatOnlyTracesItsListenerCalls) {
  struct Case {
    const char* name;
    ControlSetup setup;
    HRESULT hr;  // what CoCreateInstance failed with
  };
  const Case cases[] = {
      {"class refuses creation", ControlSetup::kRefused, E_ACCESSDENIED},
      {"no class registered", ControlSetup::kAbsent, REGDB_E_CLASSNOTREG},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSession session(c.setup);
    EXPECT_THAT(session.registration_lines(),
                ElementsAreArray(ConstructionLinesWithoutControl("CoCreateInstance", c.hr)));

    CallOutcome set = session.Call("setEventsListener");
    EXPECT_EQ(set.reply, EmptyReply());
    EXPECT_THAT(set.err_lines,
                ElementsAreArray(CallLines("setEventsListener", {"InitCashChangerEvents"})));
    EXPECT_THAT(set.out_lines, IsEmpty());

    CallOutcome remove = session.Call("removeEventsListener");
    EXPECT_EQ(remove.reply, EmptyReply());
    EXPECT_THAT(remove.err_lines, ElementsAreArray(CallLines("removeEventsListener")));

    EXPECT_THAT(session.DestroyPlugin(), ElementsAre("TorvanePlugin destruct"));
  }
}

TEST(Construction, ConnectsTheSinkOnceWithTwoReferencesOfItsOwn) {
  PluginSession session;
  EXPECT_THAT(session.registration_lines(), ElementsAreArray(ConnectedConstructionLines()));
  fake::FakeCashChanger& control = session.control();
  EXPECT_EQ(control.AdviseCalls(), 1u);
  EXPECT_EQ(control.Cookies().size(), 1u);
  // The plugin's sink field, its sink interface field, and the connection point's reference.
  EXPECT_EQ(control.SinkRefCount(0), 3u);
}

TEST(SetEventsListener, OnAConnectedPluginAdvisesNothingNew) {
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  const std::vector<DWORD> cookies = control.Cookies();
  const ULONG references = control.ExternalRefCount();

  CallOutcome set = session.Call("setEventsListener");

  EXPECT_EQ(set.reply, EmptyReply());
  EXPECT_THAT(set.err_lines,
              ElementsAreArray(CallLines("setEventsListener", {"InitCashChangerEvents"})));
  // DataEvents are let through again.
  EXPECT_THAT(set.calls, ElementsAre("DataEventEnabled=-1"));
  EXPECT_EQ(control.AdviseCalls(), 1u);
  EXPECT_EQ(control.Cookies(), cookies);
  EXPECT_EQ(control.ExternalRefCount(), references);
  EXPECT_THAT(control.ReleaseLog(), IsEmpty());
  EXPECT_EQ(control.SinkRefCount(0), 3u);
}

TEST(RemoveEventsListener, UnadvisesAndTheNextSetAdvisesTheSameSinkUnderANewCookie) {
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  const std::vector<DWORD> first_cookies = control.Cookies();
  ASSERT_EQ(first_cookies.size(), 1u);
  const ULONG references = control.ExternalRefCount();

  CallOutcome remove = session.Call("removeEventsListener");
  EXPECT_EQ(remove.reply, EmptyReply());
  EXPECT_THAT(remove.err_lines, ElementsAreArray(CallLines("removeEventsListener")));
  EXPECT_THAT(remove.calls, IsEmpty());
  EXPECT_EQ(control.UnadviseCalls(), 1u);
  EXPECT_EQ(control.AdvisedSinkCount(), 0u);

  CallOutcome set = session.Call("setEventsListener");
  EXPECT_EQ(set.reply, EmptyReply());
  EXPECT_THAT(set.err_lines,
              ElementsAreArray(
                  CallLines("setEventsListener", {"InitCashChangerEvents", "Advise success: 0"})));
  // DataEvents are let through again, once the sink is advised.
  EXPECT_THAT(set.calls, ElementsAre("DataEventEnabled=-1"));
  EXPECT_EQ(control.AdviseCalls(), 2u);
  const std::vector<DWORD> second_cookies = control.Cookies();
  ASSERT_EQ(second_cookies.size(), 1u);
  EXPECT_NE(second_cookies[0], first_cookies[0]);
  // Nothing was obtained again: no reference more, none released, the same sink advised.
  EXPECT_EQ(control.ExternalRefCount(), references);
  EXPECT_THAT(control.ReleaseLog(), IsEmpty());
  EXPECT_EQ(control.SinkRefCount(0), 3u);
}

TEST(RemoveEventsListener, TwiceUnadvisesOnce) {
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  session.Call("removeEventsListener");

  CallOutcome second = session.Call("removeEventsListener");

  EXPECT_EQ(second.reply, EmptyReply());
  EXPECT_THAT(second.err_lines, ElementsAreArray(CallLines("removeEventsListener")));
  EXPECT_EQ(control.UnadviseCalls(), 1u);
  EXPECT_EQ(control.AdviseCalls(), 1u);
}

// A control that refuses Unadvise keeps the sink connected under its cookie. The plugin counts it
// as still advised: the next "setEventsListener" only sets the delegate again (advising the same
// sink a second time would make the control hand every event to it twice), and the next
// "removeEventsListener" asks again.
TEST(RemoveEventsListener, KeepsTheSinkAdvisedWhenUnadviseFails) {
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  control.FailUnadvise(E_UNEXPECTED);

  CallOutcome remove = session.Call("removeEventsListener");
  EXPECT_EQ(remove.reply, EmptyReply());
  EXPECT_THAT(remove.err_lines, ElementsAreArray(CallLines("removeEventsListener")));
  EXPECT_EQ(control.UnadviseCalls(), 1u);
  // The control still holds the sink, but the sink no longer hands anything to the plugin.
  EXPECT_EQ(control.FireStatusUpdateEvent(42), S_OK);
  EXPECT_THAT(EventTexts(session.engine()), IsEmpty());

  CallOutcome set = session.Call("setEventsListener");
  EXPECT_THAT(set.err_lines,
              ElementsAreArray(CallLines("setEventsListener", {"InitCashChangerEvents"})));
  EXPECT_EQ(control.AdviseCalls(), 1u);
  EXPECT_EQ(control.AdvisedSinkCount(), 1u);
  // Each event reaches the app once.
  EXPECT_EQ(control.FireStatusUpdateEvent(43), S_OK);
  EXPECT_EQ(EventTexts(session.engine()).size(), 1u);

  // The next remove asks again, for the same cookie; once the control lets go, a set advises anew.
  control.FailUnadvise(S_OK);
  session.Call("removeEventsListener");
  EXPECT_EQ(control.UnadviseCalls(), 2u);
  EXPECT_EQ(control.AdvisedSinkCount(), 0u);
  session.Call("setEventsListener");
  EXPECT_EQ(control.AdviseCalls(), 2u);
  EXPECT_EQ(control.AdvisedSinkCount(), 1u);
}

// A connection step that the fake makes fail at construction: traced as it is, retried by each
// "setEventsListener", and completed with only the missing steps once the fake lets it succeed.
TEST(ConnectionFailure, IsTracedAndRetriedByTheNextSetEventsListener) {
  struct Case {
    const char* name;
    std::function<void(fake::FakeCashChanger&)> fail;
    // Null when the failure cannot be lifted.
    std::function<void(fake::FakeCashChanger&)> lift;
    // The lines of construction after "TorvanePlugin construct".
    std::vector<std::string> failing_lines;
    // The lines of a "setEventsListener" while the failure holds.
    std::vector<std::string> retry_lines;
    // The lines of the "setEventsListener" after the failure is lifted.
    std::vector<std::string> completing_lines;
    size_t advise_calls_while_failing;
  };
  const std::vector<Case> cases = {
      {"container refused",
       [](fake::FakeCashChanger& control) {
         control.RefuseInterface(IID_IConnectionPointContainer);
       },
       nullptr,
       {"InitCashChangerEvents"},
       {"InitCashChangerEvents"},
       {},
       0},
      {"FindConnectionPoint fails",
       [](fake::FakeCashChanger& control) { control.FailFindConnectionPoint(E_FAIL); },
       [](fake::FakeCashChanger& control) { control.FailFindConnectionPoint(S_OK); },
       {"InitCashChangerEvents", "FindConnectionPoint-2147467259"},
       {"InitCashChangerEvents", "FindConnectionPoint-2147467259"},
       {"InitCashChangerEvents", "FindConnectionPoint0",
        "pHandler 实现了 _IOPOSCashChangerEvents 接口0", "Advise success: 0"},
       0},
      {"FindConnectionPoint finds no connection",
       [](fake::FakeCashChanger& control) {
         control.FailFindConnectionPoint(CONNECT_E_NOCONNECTION);
       },
       [](fake::FakeCashChanger& control) { control.FailFindConnectionPoint(S_OK); },
       {"InitCashChangerEvents", "FindConnectionPoint-2147220992"},
       {"InitCashChangerEvents", "FindConnectionPoint-2147220992"},
       {"InitCashChangerEvents", "FindConnectionPoint0",
        "pHandler 实现了 _IOPOSCashChangerEvents 接口0", "Advise success: 0"},
       0},
      {"Advise fails",
       [](fake::FakeCashChanger& control) { control.FailAdvise(CONNECT_E_ADVISELIMIT); },
       [](fake::FakeCashChanger& control) { control.FailAdvise(S_OK); },
       {"InitCashChangerEvents", "FindConnectionPoint0",
        "pHandler 实现了 _IOPOSCashChangerEvents 接口0", "Advise failed: -2147220991"},
       {"InitCashChangerEvents", "Advise failed: -2147220991"},
       {"InitCashChangerEvents", "Advise success: 0"},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSession session(ControlSetup::kFake, c.fail);
    fake::FakeCashChanger& control = session.control();
    std::vector<std::string> construction = {"TorvanePlugin construct"};
    construction.insert(construction.end(), c.failing_lines.begin(), c.failing_lines.end());
    EXPECT_THAT(session.registration_lines(), ElementsAreArray(construction));
    EXPECT_EQ(control.AdviseCalls(), c.advise_calls_while_failing);
    EXPECT_EQ(control.AdvisedSinkCount(), 0u);
    const ULONG references = control.ExternalRefCount();

    // The step that failed is tried again, and fails again; what succeeded is not redone.
    std::vector<std::string> failing_retry = CallLines("setEventsListener");
    failing_retry.insert(failing_retry.end(), c.retry_lines.begin(), c.retry_lines.end());
    CallOutcome retry = session.Call("setEventsListener");
    EXPECT_EQ(retry.reply, EmptyReply());
    EXPECT_THAT(retry.err_lines, ElementsAreArray(failing_retry));
    // Not advised: DataEventEnabled is left alone.
    EXPECT_THAT(retry.calls, IsEmpty());
    EXPECT_EQ(control.AdviseCalls(), 2 * c.advise_calls_while_failing);
    EXPECT_EQ(control.ExternalRefCount(), references);
    EXPECT_THAT(control.ReleaseLog(), IsEmpty());

    // A plugin that never connected has nothing to unadvise.
    CallOutcome remove = session.Call("removeEventsListener");
    EXPECT_EQ(remove.reply, EmptyReply());
    EXPECT_EQ(control.UnadviseCalls(), 0u);

    if (!c.lift) continue;
    c.lift(control);
    std::vector<std::string> completing = CallLines("setEventsListener");
    completing.insert(completing.end(), c.completing_lines.begin(), c.completing_lines.end());
    CallOutcome complete = session.Call("setEventsListener");
    EXPECT_EQ(complete.reply, EmptyReply());
    EXPECT_THAT(complete.err_lines, ElementsAreArray(completing));
    EXPECT_THAT(complete.calls, ElementsAre("DataEventEnabled=-1"));
    EXPECT_EQ(control.AdvisedSinkCount(), 1u);
    // The container (and a connection point found before) is not obtained again.
    EXPECT_THAT(control.ReleaseLog(), IsEmpty());
    EXPECT_EQ(control.SinkRefCount(0), 3u);

    // Connected now: events reach the app.
    EXPECT_EQ(control.FireStatusUpdateEvent(5), S_OK);
    EXPECT_THAT(EventTexts(session.engine()), ElementsAre(Event("StatusUpdateEvent", 5)));
  }
}

// Destruction in each state: one trace line, the references given back in a fixed order, no call
// of the control's members, and no Unadvise of a sink that is not advised.
TEST(Destruction, GivesBackEveryReferenceInOrderWithoutCallingTheControl) {
  struct Case {
    const char* name;
    PluginSession::Script script;
    const char* before;  // a method called before destruction, or null
    size_t unadvise_calls;
    std::vector<std::string> release_log;
  };
  const std::vector<std::string> everything = {"control", "connection point", "container"};
  const std::vector<Case> cases = {
      {"connected", {}, nullptr, 1, everything},
      {"detached", {}, "removeEventsListener", 1, everything},
      {"Advise failed", [](fake::FakeCashChanger& control) { control.FailAdvise(E_FAIL); }, nullptr,
       0, everything},
      {"FindConnectionPoint failed",
       [](fake::FakeCashChanger& control) { control.FailFindConnectionPoint(E_FAIL); },
       nullptr,
       0,
       {"control", "container"}},
      {"container refused",
       [](fake::FakeCashChanger& control) {
         control.RefuseInterface(IID_IConnectionPointContainer);
       },
       nullptr,
       0,
       {"control"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSession session(ControlSetup::kFake, c.script);
    fake::FakeCashChanger& control = session.control();
    if (c.before != nullptr) session.Call(c.before);
    control.ClearCalls();
    control.ClearReleaseLog();

    EXPECT_THAT(session.DestroyPlugin(), ElementsAre("TorvanePlugin destruct"));

    EXPECT_THAT(control.Calls(), IsEmpty());
    EXPECT_EQ(control.UnadviseCalls(), c.unadvise_calls);
    EXPECT_EQ(control.AdvisedSinkCount(), 0u);
    EXPECT_THAT(control.ReleaseLog(), ElementsAreArray(c.release_log));
    // Only the fake's registration holds the control now.
    EXPECT_EQ(control.ExternalRefCount(), 1u);
  }
}

// When Unadvise fails at destruction the control keeps the sink: the plugin holds no reference to
// it any more, an event the control fires then reaches no one, and the control's own release of
// the sink is its last reference.
TEST(Destruction, LeavesTheSinkToTheControlWhenUnadviseFails) {
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  const std::vector<DWORD> cookies = control.Cookies();
  ASSERT_EQ(cookies.size(), 1u);
  control.FailUnadvise(E_FAIL);

  EXPECT_THAT(session.DestroyPlugin(), ElementsAre("TorvanePlugin destruct"));
  EXPECT_EQ(control.ExternalRefCount(), 1u);
  ASSERT_EQ(control.AdvisedSinkCount(), 1u);
  EXPECT_EQ(control.SinkRefCount(0), 1u);

  {
    StreamCapture capture;
    EXPECT_EQ(control.FireStatusUpdateEvent(7), S_OK);
    EXPECT_EQ(control.FireDataEvent(0), S_OK);
    capture.Stop();
    EXPECT_THAT(capture.ErrLines(), IsEmpty());
  }
  EXPECT_THAT(control.Calls(), IsEmpty());

  // The control lets go of the sink through its own connection point.
  control.FailUnadvise(S_OK);
  IConnectionPointContainer* container = nullptr;
  ASSERT_EQ(
      control.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)),
      S_OK);
  IConnectionPoint* point = nullptr;
  ASSERT_EQ(container->FindConnectionPoint(fake::kEventsIid, &point), S_OK);
  EXPECT_EQ(point->Unadvise(cookies[0]), S_OK);
  point->Release();
  container->Release();
  EXPECT_EQ(control.AdvisedSinkCount(), 0u);
  EXPECT_EQ(control.ExternalRefCount(), 1u);
}

}  // namespace
}  // namespace torvane_test
