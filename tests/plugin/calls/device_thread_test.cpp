// Through the plugin DLL, against the fake control: the device thread that "useDeviceThread"
// turns on. The control is created, called and its events handled there; the platform thread's
// loop runs on during a long call; replies come in call order and events in their true place among
// them, the events that wait bounded as on the platform thread; the listener's state survives each
// switch; a switch is refused while the device is open; the window closed mid-call, even with a
// member that hangs, ends cleanly; two engines each have a thread of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_engine.h"
#include "event_test_support.h"
#include "fake_cash_changer.h"
#include "hresult_text.h"
#include "method_catalogue.h"
#include "one_reply.h"
#include "plugin_session.h"
#include "stream_capture.h"
#include "watchdog.h"

namespace torvane_test {
namespace {

using engine_driver::AppEngine;
using engine_driver::MethodReply;
using engine_driver::SentMethodCall;
using flutter::EncodableValue;
using testing::ElementsAre;
using testing::Each;
using testing::IsEmpty;
using testing::Ne;
using testing::SizeIs;

EncodableValue Enabled(bool enabled) { return Args({{"enabled", EncodableValue(enabled)}}); }

// The lines every "useDeviceThread" call writes before its own work.
std::vector<std::string> SwitchLines() {
  return {"TorvanePlugin::HandleMethodCall", "method_call.method_name() = useDeviceThread",
          "useDeviceThread called"};
}

std::vector<std::string> ConnectionLines() {
  return {"InitCashChangerEvents", "FindConnectionPoint0",
          "pHandler 实现了 _IOPOSCashChangerEvents 接口0", "Advise success: 0"};
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Turns the device thread on, and checks that it worked.
void TurnOn(PluginSession& session) {
  const CallOutcome on = session.Call("useDeviceThread", Enabled(true));
  ASSERT_EQ(on.reply, EmptyReply());
  ASSERT_EQ(session.created_controls(), 2u);
}

// A Win32 event, set from one thread and waited for on another.
class Signal {
 public:
  Signal() : handle_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~Signal() { ::CloseHandle(handle_); }
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  void Set() { ::SetEvent(handle_); }
  bool Wait(DWORD milliseconds) { return ::WaitForSingleObject(handle_, milliseconds) == 0; }

 private:
  HANDLE handle_;
};

// The control moves: the platform thread's control is released once, a new one is created on
// another thread and connected there, and every member call and event of it runs there.
TEST(DeviceThread, CreatesConnectsAndCallsTheControlOnItsOwnThread) {
  Watchdog watchdog("the device thread's control", 60);
  PluginSession session;
  fake::FakeCashChanger& first = session.control();
  first.ClearReleaseLog();

  const CallOutcome on = session.Call("useDeviceThread", Enabled(true));

  EXPECT_EQ(on.reply, EmptyReply());
  EXPECT_EQ(on.err_lines, Concat(SwitchLines(), ConnectionLines()));
  EXPECT_THAT(first.ReleaseLog(), ElementsAre("control", "connection point", "container"));
  EXPECT_EQ(first.ExternalRefCount(), 1u);
  ASSERT_EQ(session.created_controls(), 2u);
  fake::FakeCashChanger& moved = session.latest_control();
  EXPECT_EQ(moved.AdvisedSinkCount(), 1u);

  const CallOutcome open = session.Call(catalogue::kOpenCashChanger);
  EXPECT_EQ(open.reply, StatusMapReply(0, Int(0), "success"));
  const std::vector<DWORD> threads = moved.CallThreads();
  ASSERT_FALSE(threads.empty());
  EXPECT_THAT(threads, Each(threads[0]));
  EXPECT_NE(threads[0], ::GetCurrentThreadId());
  // The trace is the same as on the platform thread.
  EXPECT_EQ(open.err_lines[0], "TorvanePlugin::HandleMethodCall");

  // An event fired on the device thread is handled there (its DepositAmount read there) and sent
  // on the platform thread.
  moved.ClearCalls();
  std::thread([&moved] { moved.FireDataEvent(0, 500); }).join();
  ASSERT_TRUE(PumpUntil([&] { return SentCount(session.engine()) >= 1; }));
  const std::vector<SentMethodCall> sent = session.engine().SentCalls();
  EXPECT_EQ(EventText(sent[0]), Event("DataEvent", 500));
  EXPECT_EQ(sent[0].thread_id, ::GetCurrentThreadId());
  EXPECT_THAT(moved.Calls(), ElementsAre("DepositAmount", "DataEventEnabled=-1"));
  EXPECT_THAT(moved.CallThreads(), Each(threads[0]));
}

// While a call holds the device thread, the platform thread's loop runs on: here the member waits
// for a signal that only the platform thread, pumping, gives.
TEST(DeviceThread, ThePlatformThreadsLoopRunsDuringALongCall) {
  Watchdog watchdog("a long call on the device thread", 60);
  PluginSession session;
  TurnOn(session);
  Signal entered;
  Signal go_on;
  bool released_in_time = false;
  session.latest_control().OnCall("DispenseChange", [&](fake::FakeCashChanger&) {
    entered.Set();
    released_in_time = go_on.Wait(10000);
  });

  AppEngine& engine = session.engine();
  const int64_t dispense =
      engine.PostCall(catalogue::kDispenseChange, Args({{"dispense", Int(100)}}));
  // The call is handed over while the platform thread pumps; then it waits here, pumping.
  ASSERT_TRUE(PumpUntil([&] { return entered.Wait(0); }));
  EXPECT_FALSE(engine.HasReply(dispense));
  size_t ticks = 0;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 1, nullptr);
  EXPECT_TRUE(PumpUntil([&] {
    MSG message;
    while (::PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) ++ticks;
    return ticks >= 3;
  }));
  ::KillTimer(nullptr, timer);
  go_on.Set();

  EXPECT_EQ(engine.WaitForReply(dispense), StatusMapReply(0, Int(100), "success"));
  EXPECT_TRUE(released_in_time);
}

// Three calls in flight: they run on the device thread one after another, and their replies reach
// the app in the order of the calls.
TEST(DeviceThread, AnswersCallsInFlightInTheirOrder) {
  Watchdog watchdog("three calls on the device thread", 60);
  PluginSession session;
  TurnOn(session);
  fake::FakeCashChanger& control = session.latest_control();
  control.ClearCalls();
  AppEngine& engine = session.engine();

  const int64_t ids[] = {
      engine.PostCall(catalogue::kDispenseChange, Args({{"dispense", Int(100)}})),
      engine.PostCall(catalogue::kGetCashBalance),
      engine.PostCall("noSuchMethod"),
      engine.PostCall(catalogue::kCheckChangerStatus),
  };
  for (int64_t id : ids) engine.WaitForReply(id);

  EXPECT_EQ(engine.ReplyTo(ids[2]), MethodReply::NotImplemented());
  EXPECT_EQ(engine.ReplyTo(ids[3]), IntegerReply(0));
  for (size_t i = 1; i < std::size(ids); ++i) {
    EXPECT_LT(engine.ReplySequence(ids[i - 1]), engine.ReplySequence(ids[i])) << "call " << i;
  }
  const std::vector<std::string> calls = control.Calls();
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[1], "DispenseChange(100)");
  EXPECT_EQ(calls.back(), "CheckHealth(1)");
}

// Events and replies reach the app in the order they happened: a DataEvent fired inside
// fixDeposit goes before fixDeposit's reply; one fired after the reply goes after it.
TEST(DeviceThread, SendsEventsAndRepliesInTheOrderTheyHappened) {
  Watchdog watchdog("events and replies on the device thread", 60);
  PluginSession session;
  TurnOn(session);
  fake::FakeCashChanger& control = session.latest_control();
  control.OnCall("FixDeposit", [](fake::FakeCashChanger& fake) { fake.FireDataEvent(0, 1500); });
  control.OnCall("CheckHealth", [](fake::FakeCashChanger& fake) {
    fake.FireStatusUpdateEvent(13);
  });
  AppEngine& engine = session.engine();

  const int64_t fix = engine.PostCall(catalogue::kFixDeposit);
  const int64_t health = engine.PostCall(catalogue::kCheckChangerStatus);
  engine.WaitForReply(fix);
  engine.WaitForReply(health);
  ASSERT_TRUE(PumpUntil([&] { return SentCount(engine) >= 2; }));

  const std::vector<SentMethodCall> sent = engine.SentCalls();
  ASSERT_THAT(sent, SizeIs(2));
  EXPECT_EQ(EventText(sent[0]), Event("DataEvent", 1500));
  EXPECT_EQ(EventText(sent[1]), Event("StatusUpdateEvent", 13));
  EXPECT_LT(sent[0].sequence, engine.ReplySequence(fix));
  EXPECT_LT(engine.ReplySequence(fix), sent[1].sequence);
  EXPECT_LT(sent[1].sequence, engine.ReplySequence(health));
}

// An event that waits for the platform thread when the app removes its listener is not sent; the
// replies still come.
TEST(DeviceThread, DropsTheEventsWaitingWhenTheListenerIsRemoved) {
  Watchdog watchdog("a removal with an event waiting", 60);
  PluginSession session;
  TurnOn(session);
  fake::FakeCashChanger& control = session.latest_control();
  Signal handed_over;
  control.OnCall("CheckHealth", [&handed_over](fake::FakeCashChanger& fake) {
    handed_over.Wait(10000);
    fake.FireStatusUpdateEvent(12);
  });
  AppEngine& engine = session.engine();
  const int64_t health = engine.PostCall(catalogue::kCheckChangerStatus);
  const int64_t removal = engine.PostCall(catalogue::kRemoveEventsListener);
  // Both are handed over; the platform thread then stays away while the device thread runs them,
  // so that the event still waits in the mailbox when the removal runs.
  AppEngine::PumpMessages();
  handed_over.Set();
  for (int i = 0; i < 1000 && control.UnadviseCalls() == 0; ++i) ::Sleep(5);
  ::Sleep(50);
  StreamCapture capture;
  engine.WaitForReply(health);
  engine.WaitForReply(removal);
  AppEngine::PumpMessagesFor(50);
  capture.Stop();

  EXPECT_EQ(control.UnadviseCalls(), 1u);
  EXPECT_EQ(engine.ReplyTo(health), IntegerReply(0));
  EXPECT_EQ(engine.ReplyTo(removal), EmptyReply());
  EXPECT_THAT(EventTexts(engine), IsEmpty());
}

// The mailbox holds as many events as the event queue does and drops the newest beyond them,
// reported in one line; the reply behind them is never dropped.
TEST(DeviceThread, BoundsTheEventsWaitingButNeverDropsAReply) {
  Watchdog watchdog("the mailbox's bound", 120);
  PluginSession session;
  TurnOn(session);
  fake::FakeCashChanger& control = session.latest_control();
  const int32_t bound = 4096;  // the events that may wait, on either thread
  const int32_t fired = bound + 9;
  Signal fired_all;
  control.OnCall("CheckHealth", [&fired_all, fired](fake::FakeCashChanger& fake) {
    for (int32_t n = 0; n < fired; ++n) fake.FireStatusUpdateEvent(n);
    fired_all.Set();
  });
  AppEngine& engine = session.engine();
  StreamCapture capture;
  const int64_t health = engine.PostCall(catalogue::kCheckChangerStatus);
  AppEngine::PumpMessages();  // handed over; the platform thread then takes nothing until it is done
  ASSERT_TRUE(fired_all.Wait(60000));
  engine.WaitForReply(health);
  AppEngine::PumpMessagesFor(100);
  capture.Stop();

  EXPECT_EQ(engine.ReplyTo(health), IntegerReply(0));
  std::vector<std::string> expected;
  for (int32_t n = 0; n < bound; ++n) {
    expected.push_back(Event("StatusUpdateEvent", n));
  }
  EXPECT_EQ(EventTexts(engine), expected);
  std::vector<std::string> drops;
  for (const std::string& line : capture.ErrLines()) {
    if (line.rfind("TorvanePlugin event queue full", 0) == 0) drops.push_back(line);
  }
  EXPECT_THAT(drops, ElementsAre("TorvanePlugin event queue full, events dropped: 9"));
}

// The listener's state moves with the control, both ways: connected stays connected; detached by
// removeEventsListener stays detached, and a later setEventsListener only advises again.
TEST(DeviceThread, KeepsTheListenersStateAcrossEachSwitch) {
  struct Case {
    const char* name;
    bool remove_first;
    size_t advised_after;
  };
  const std::vector<Case> cases = {{"connected", false, 1}, {"detached", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(std::string("the listener across switches: ") + c.name, 60);
    PluginSession session;
    if (c.remove_first) session.Call(catalogue::kRemoveEventsListener);
    for (bool enabled : {true, false}) {
      SCOPED_TRACE(enabled ? "on" : "off");
      const size_t before = session.created_controls();
      const CallOutcome turned = session.Call("useDeviceThread", Enabled(enabled));
      ASSERT_EQ(turned.reply, EmptyReply());
      ASSERT_EQ(session.created_controls(), before + 1);
      fake::FakeCashChanger& control = session.latest_control();
      EXPECT_EQ(control.AdvisedSinkCount(), c.advised_after);
      session.engine().ClearSentCalls();
      control.FireStatusUpdateEvent(7);
      AppEngine::PumpMessagesFor(20);
      EXPECT_EQ(EventTexts(session.engine()).size(), c.advised_after);
    }
    if (!c.remove_first) continue;
    // Back on the device thread, detached: the next setEventsListener advises, and nothing else.
    session.Call("useDeviceThread", Enabled(true));
    const CallOutcome set = session.Call(catalogue::kSetEventsListener);
    EXPECT_THAT(set.err_lines,
                ElementsAre("TorvanePlugin::HandleMethodCall",
                            "method_call.method_name() = setEventsListener",
                            "InitCashChangerEvents", "Advise success: 0"));
    EXPECT_EQ(session.latest_control().AdvisedSinkCount(), 1u);
  }
}

// "useDeviceThread" checks its arguments, and moves nothing while the device is open (on either
// thread) or while its state cannot be read.
TEST(DeviceThread, SwitchingIsRefusedWithBadArgumentsOrAnOpenDevice) {
  struct Case {
    const char* name;
    EncodableValue arguments;
    long state;
    MethodReply reply;
  };
  const std::vector<Case> cases = {
      {"null", EncodableValue(), 1, ErrorReply("param error")},
      {"not a map", EncodableValue(true), 1, ErrorReply("param error")},
      {"no enabled", Args({{"enable", EncodableValue(true)}}), 1, ErrorReply("param error")},
      {"enabled not a bool", Args({{"enabled", Int(1)}}), 1, ErrorReply("param error")},
      {"open", Enabled(true), 2, ErrorReply("device_open")},
      {"open, asking for the mode it has", Enabled(false), 2, ErrorReply("device_open")},
      {"busy", Enabled(true), 3, ErrorReply("device_open")},
      {"closed, asking for the mode it has", Enabled(false), 1, EmptyReply()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSession session;
    session.control().SetResult("State", c.state);
    const ULONG references = session.control().ExternalRefCount();
    const CallOutcome refused = session.Call("useDeviceThread", c.arguments);
    EXPECT_EQ(refused.reply, c.reply);
    EXPECT_EQ(refused.err_lines, SwitchLines());
    EXPECT_EQ(session.created_controls(), 1u);
    EXPECT_EQ(session.control().ExternalRefCount(), references) << "still held by the plugin";
  }

  // On the device thread, open: it stays there.
  PluginSession session;
  TurnOn(session);
  session.latest_control().SetResult("State", 2);
  EXPECT_EQ(session.Call("useDeviceThread", Enabled(false)).reply, ErrorReply("device_open"));
  EXPECT_EQ(session.created_controls(), 2u);

  // A State that cannot be read is a COM failure.
  PluginSession failing;
  failing.control().FailMember("State", E_FAIL);
  const CallOutcome failed = failing.Call("useDeviceThread", Enabled(true));
  EXPECT_EQ(failed.reply, ComErrorReply("State", E_FAIL));
  EXPECT_EQ(failing.created_controls(), 1u);
}

// Calls that come after "useDeviceThread" wait and run in the new mode after its reply; those
// before it finish in the old one.
TEST(DeviceThread, ASwitchIsABarrierBetweenTheCallsBeforeAndAfterIt) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "on" : "off");
    Watchdog watchdog("calls around a switch", 60);
    PluginSession session;
    if (!enabled) TurnOn(session);
    fake::FakeCashChanger& old_control = session.latest_control();
    old_control.ClearCalls();
    AppEngine& engine = session.engine();
    const int64_t before = engine.PostCall(catalogue::kCheckChangerStatus);
    const int64_t turn = engine.PostCall("useDeviceThread", Enabled(enabled));
    const int64_t after = engine.PostCall(catalogue::kCheckChangerStatus);
    engine.WaitForReply(before);
    engine.WaitForReply(turn);
    engine.WaitForReply(after);

    EXPECT_EQ(engine.ReplyTo(turn), EmptyReply());
    EXPECT_LT(engine.ReplySequence(before), engine.ReplySequence(turn));
    EXPECT_LT(engine.ReplySequence(turn), engine.ReplySequence(after));
    EXPECT_THAT(old_control.Calls(), ElementsAre("CheckHealth(1)", "State"));
    ASSERT_NE(&session.latest_control(), &old_control);
    EXPECT_THAT(session.latest_control().Calls(), ElementsAre("CheckHealth(1)"));
    const DWORD platform = ::GetCurrentThreadId();
    const DWORD after_thread = session.latest_control().CallThreads()[0];
    EXPECT_EQ(after_thread != platform, enabled);
  }
}

// The window closes while a call runs on the device thread, with more calls waiting: nothing more
// is sent, the waiting calls get no reply, the destruction waits for the running call, and the
// control is released once, on the device thread.
TEST(DeviceThread, ClosingTheWindowMidCallWaitsForTheCallAndSendsNothing) {
  Watchdog watchdog("closing with a call on the device thread", 60);
  PluginSession session;
  TurnOn(session);
  fake::FakeCashChanger& control = session.latest_control();
  control.ClearReleaseLog();
  IDispatch* sink = control.SinkReference();
  Signal entered;
  std::vector<std::string> released_inside;
  DWORD device_thread = 0;
  control.OnCall("DispenseChange", [&](fake::FakeCashChanger& fake) {
    device_thread = ::GetCurrentThreadId();
    entered.Set();
    ::Sleep(200);
    released_inside = fake.ReleaseLog();
    fake.FireStatusUpdateEvent(3);
  });
  AppEngine& engine = session.engine();
  const size_t sends_before = EngineDriverSendsAfterShutdown();

  StreamCapture capture;
  const int64_t dispense =
      engine.PostCall(catalogue::kDispenseChange, Args({{"dispense", Int(100)}}));
  const int64_t waiting = engine.PostCall(catalogue::kGetCashBalance);
  ASSERT_TRUE(PumpUntil([&] { return entered.Wait(0); }));
  ASSERT_TRUE(engine.PostClose());
  AppEngine::PumpMessages();
  capture.Stop();

  EXPECT_EQ(engine.registrar(), nullptr);
  EXPECT_EQ(engine.ReplyTo(dispense), MethodReply::NoReply());
  EXPECT_EQ(engine.ReplyTo(waiting), MethodReply::NoReply());
  EXPECT_THAT(released_inside, IsEmpty());
  // The destruction returned after the call had ended and the control was let go.
  EXPECT_THAT(control.ReleaseLog(), ElementsAre("control", "connection point", "container"));
  EXPECT_THAT(control.Calls(), ElementsAre("CurrentExit=1", "DispenseChange(100)"));
  EXPECT_THAT(EventTexts(engine), IsEmpty());
  EXPECT_EQ(EngineDriverSendsAfterShutdown(), sends_before);
  EXPECT_THAT(WrapperWarnings(capture.ErrLines()), SizeIs(2));
  EXPECT_EQ(control.AdvisedSinkCount(), 0u);
  EXPECT_EQ(control.ExternalRefCount(), 1u);
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(sink->Release(), 0u);
  EXPECT_NE(device_thread, ::GetCurrentThreadId());
}

// A member that never returns: the destruction waits its bound, then leaves the thread to finish
// alone; the process goes on, and when the member finally returns the control is released there.
TEST(DeviceThread, ClosingWithAHungMemberReturnsAfterTheBoundAndTheThreadFinishesAlone) {
  Watchdog watchdog("closing with a hung member", 90);
  PluginSession session;
  TurnOn(session);
  fake::FakeCashChanger& control = session.latest_control();
  control.ClearReleaseLog();
  Signal entered;
  Signal give_up;
  control.OnCall("ClaimDevice", [&](fake::FakeCashChanger&) {
    entered.Set();
    give_up.Wait(60000);
  });
  AppEngine& engine = session.engine();

  StreamCapture capture;
  const int64_t claim = engine.PostCall(catalogue::kClaimDevice);
  ASSERT_TRUE(PumpUntil([&] { return entered.Wait(0); }));
  ASSERT_TRUE(engine.PostClose());
  AppEngine::PumpMessages();
  capture.Stop();

  // The destruction has returned while the member still hangs: the control is still held there.
  EXPECT_EQ(engine.registrar(), nullptr);
  EXPECT_EQ(engine.ReplyTo(claim), MethodReply::NoReply());
  EXPECT_THAT(control.ReleaseLog(), IsEmpty());

  give_up.Set();
  for (int i = 0; i < 2000 && control.ReleaseLog().empty(); ++i) ::Sleep(5);
  EXPECT_THAT(control.ReleaseLog(), ElementsAre("control", "connection point", "container"));
  EXPECT_THAT(EventTexts(engine), IsEmpty());
}

// Two engines: each plugin has its own device thread.
TEST(DeviceThread, EachEnginesPluginHasItsOwnThread) {
  Watchdog watchdog("two engines with device threads", 60);
  fake::FakeControlRegistration registration;
  std::unique_ptr<AppEngine> engines[2];
  {
    StreamCapture capture;
    for (auto& engine : engines) {
      engine = std::make_unique<AppEngine>();
      ASSERT_NE(engine->LoadPlugin(), nullptr);
    }
    for (auto& engine : engines) {
      ASSERT_EQ(engine->Call("useDeviceThread", Enabled(true)), EmptyReply());
    }
    for (auto& engine : engines)
      ASSERT_EQ(engine->Call(catalogue::kCheckChangerStatus), IntegerReply(0));
  }
  ASSERT_EQ(registration.CreatedCount(), 4u);
  const DWORD first = registration.Created(2)->CallThreads().back();
  const DWORD second = registration.Created(3)->CallThreads().back();
  EXPECT_NE(first, second);
  EXPECT_NE(first, ::GetCurrentThreadId());
  EXPECT_NE(second, ::GetCurrentThreadId());
  StreamCapture capture;
  for (auto& engine : engines) engine.reset();
}

}  // namespace
}  // namespace torvane_test
