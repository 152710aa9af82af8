// Through the plugin DLL, against a fake control that runs a message loop inside its members, as
// a control that pumps while it waits does: the app's next calls, the plugin's own posted event
// delivery and the window's closing all arrive in the middle of a call. Calls never nest, each
// gets one reply in order, events keep their order, and a window closed mid-call or mid-event
// leaves nothing sent, nothing crashed and the control released once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app_engine.h"
#include "event_test_support.h"
#include "fake_cash_changer.h"
#include "method_catalogue.h"
#include "modal_pump.h"
#include "one_reply.h"
#include "plugin_session.h"
#include "stream_capture.h"
#include "two_engines.h"
#include "watchdog.h"

namespace torvane_test {
namespace {

using engine_driver::AppEngine;
using engine_driver::MethodReply;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

// How long a member's message loop runs when nothing ends it sooner.
constexpr DWORD kPumpMs = 50;

// The "called" lines among `lines`, in order.
std::vector<std::string> CalledLines(const std::vector<std::string>& lines) {
  std::vector<std::string> called;
  for (const std::string& line : lines) {
    if (line.find(" called") != std::string::npos) called.push_back(line);
  }
  return called;
}

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  size_t count = 0;
  for (const std::string& each : lines) count += each == line ? 1 : 0;
  return count;
}

flutter::EncodableValue Dispense(int32_t amount) { return Args({{"dispense", Int(amount)}}); }

// A call posted while the control pumps inside dispenseChange waits until dispenseChange has
// answered: the control is never entered twice, and the second call's lines come after the first.
TEST(PumpingControl, ACallPostedDuringADispenseRunsAfterIt) {
  Watchdog watchdog("a call during a pumping dispense", 60);
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  AppEngine& engine = session.engine();
  int64_t second = -1;
  std::vector<std::string> calls_after_pump;
  bool second_answered_inside = true;
  control.OnCall("DispenseChange", [&](fake::FakeCashChanger& fake) {
    ModalPump(kPumpMs);
    calls_after_pump = fake.Calls();
    second_answered_inside = engine.HasReply(second);
  });

  StreamCapture capture;
  const int64_t first = engine.PostCall(catalogue::kDispenseChange, Dispense(1500));
  second = engine.PostCall(catalogue::kGetCashBalance);
  const MethodReply first_reply = engine.WaitForReply(first);
  const MethodReply second_reply = engine.WaitForReply(second);
  capture.Stop();

  EXPECT_THAT(calls_after_pump, ElementsAre("CurrentExit=1", "DispenseChange(1500)"));
  EXPECT_FALSE(second_answered_inside);
  EXPECT_EQ(first_reply, StatusMapReply(0, Int(1500), "success"));
  EXPECT_EQ(second_reply.kind, MethodReply::Kind::kSuccess);
  const std::vector<std::string> calls = control.Calls();
  ASSERT_GT(calls.size(), 2u);
  EXPECT_EQ(calls[2], "ReadCashCounts(null, 0)");
  const std::vector<std::string> lines = capture.ErrLines();
  EXPECT_THAT(CalledLines(lines),
              ElementsAre("dispenseChange called 。。", "getCashBalance called 。。"));
  // The dispense's last line comes before the second call's first.
  const auto result_line = std::find(lines.begin(), lines.end(), "DispenseChange result 。。 0");
  const auto second_entry =
      std::find(lines.begin(), lines.end(), "method_call.method_name() = getCashBalance");
  EXPECT_LT(result_line - lines.begin(), second_entry - lines.begin());
  EXPECT_THAT(WrapperWarnings(lines), IsEmpty());
}

// Three calls in flight while the first one's control pumps: each runs after the one before has
// answered, and the answers come in the order of the calls.
TEST(PumpingControl, ThreeCallsInFlightAreAnsweredInOrder) {
  Watchdog watchdog("three calls in flight", 60);
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  AppEngine& engine = session.engine();
  int64_t ids[3] = {-1, -1, -1};
  std::vector<std::string> seen;
  control.OnCall("DispenseChange", [&](fake::FakeCashChanger&) { ModalPump(kPumpMs); });
  control.OnCall("ReadCashCounts", [&](fake::FakeCashChanger&) {
    seen.push_back(std::string("second runs: first ") +
                   (engine.HasReply(ids[0]) ? "answered" : "waiting") + ", third " +
                   (engine.HasReply(ids[2]) ? "answered" : "waiting"));
  });
  control.OnCall("CheckHealth", [&](fake::FakeCashChanger&) {
    seen.push_back(std::string("third runs: second ") +
                   (engine.HasReply(ids[1]) ? "answered" : "waiting"));
  });

  StreamCapture capture;
  ids[0] = engine.PostCall(catalogue::kDispenseChange, Dispense(100));
  ids[1] = engine.PostCall(catalogue::kGetCashBalance);
  ids[2] = engine.PostCall(catalogue::kCheckChangerStatus);
  for (int64_t id : ids) engine.WaitForReply(id);
  capture.Stop();

  EXPECT_THAT(seen, ElementsAre("second runs: first answered, third waiting",
                                "third runs: second answered"));
  for (int64_t id : ids) EXPECT_TRUE(engine.HasReply(id));
  EXPECT_EQ(engine.ReplyTo(ids[2]), IntegerReply(0));
  EXPECT_THAT(CalledLines(capture.ErrLines()),
              ElementsAre("dispenseChange called 。。", "getCashBalance called 。。",
                          "checkChangerStatus called 。。"));
}

// Events that a worker thread fires while the control pumps inside claimDevice are not delivered
// by that loop: they go out after the claim has answered, in the order fired.
TEST(PumpingControl, WorkerEventsDuringAClaimAreDeliveredAfterItInOrder) {
  Watchdog watchdog("worker events during a pumping claim", 60);
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  AppEngine& engine = session.engine();
  size_t sent_inside = 99;
  std::vector<std::string> calls_inside;
  control.OnCall("ClaimDevice", [&](fake::FakeCashChanger& fake) {
    std::thread([&fake] {
      for (long data = 1; data <= 3; ++data) fake.FireStatusUpdateEvent(data);
    }).join();
    ModalPump(kPumpMs);
    sent_inside = SentCount(engine);
    calls_inside = fake.Calls();
  });

  const CallOutcome claim = session.Call(catalogue::kClaimDevice);

  EXPECT_EQ(claim.reply, IntegerReply(0));
  EXPECT_EQ(sent_inside, 0u);
  EXPECT_THAT(calls_inside, ElementsAre("ClaimDevice(10000)"));
  ASSERT_TRUE(PumpUntil([&] { return SentCount(engine) >= 3; }));
  EXPECT_THAT(EventTexts(engine),
              ElementsAre(Event("StatusUpdateEvent", 1), Event("StatusUpdateEvent", 2),
                          Event("StatusUpdateEvent", 3)));
}

// An event the control fires on the platform thread inside its own pumping member is handled
// there, as the control chose, when no event waits; when some wait, it goes out behind them,
// after the call.
TEST(PumpingControl, AnEventFiredInsideAMemberGoesAtOnceOrBehindThoseWaiting) {
  struct Case {
    const char* name;
    bool worker_event_first;
    size_t sent_inside;
    std::vector<std::string> events;
  };
  const std::vector<Case> cases = {
      {"nothing waiting", false, 1, {Event("StatusUpdateEvent", 2)}},
      {"a worker's event waiting", true, 0,
       {Event("StatusUpdateEvent", 1), Event("StatusUpdateEvent", 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(std::string("an event inside a pumping member: ") + c.name, 60);
    PluginSession session;
    fake::FakeCashChanger& control = session.control();
    AppEngine& engine = session.engine();
    size_t sent_inside = 99;
    control.OnCall("DispenseChange", [&](fake::FakeCashChanger& fake) {
      if (c.worker_event_first) {
        std::thread([&fake] { fake.FireStatusUpdateEvent(1); }).join();
      }
      ModalPump(kPumpMs);
      fake.FireStatusUpdateEvent(2);
      sent_inside = SentCount(engine);
    });

    const CallOutcome dispense = session.Call(catalogue::kDispenseChange, Dispense(10));

    EXPECT_EQ(dispense.reply, StatusMapReply(0, Int(10), "success"));
    EXPECT_EQ(sent_inside, c.sent_inside);
    ASSERT_TRUE(PumpUntil([&] { return SentCount(engine) >= c.events.size(); }));
    EXPECT_EQ(EventTexts(engine), c.events);
  }
}

// A DataEvent fired inside the member is handled inside it: its DepositAmount read and the re-arm
// come between the member's own call and what follows it.
TEST(PumpingControl, ADataEventInsideAMemberReadsItsAmountAndRearmsThere) {
  Watchdog watchdog("a DataEvent inside a member", 60);
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  std::vector<std::string> calls_inside;
  control.OnCall("FixDeposit", [&](fake::FakeCashChanger& fake) {
    ModalPump(kPumpMs);
    fake.FireDataEvent(0, 1500);
    calls_inside = fake.Calls();
  });

  const CallOutcome fix = session.Call(catalogue::kFixDeposit);

  EXPECT_THAT(calls_inside, ElementsAre("FixDeposit()", "DepositAmount", "DataEventEnabled=-1"));
  EXPECT_THAT(EventTexts(session.engine()), ElementsAre(Event("DataEvent", 1500)));
  ExpectOneReply(fix);
}

// What a test of the window's closing looks at: the sink's references, the sends the engine
// refused, and afterwards that nothing went out and the control was let go exactly once.
class ClosingWindow {
 public:
  explicit ClosingWindow(PluginSession& session)
      : session_(session),
        sink_(session.control().SinkReference()),
        sends_after_shutdown_(EngineDriverSendsAfterShutdown()) {
    session.control().ClearReleaseLog();
  }
  ~ClosingWindow() {
    if (sink_ != nullptr) sink_->Release();
  }
  ClosingWindow(const ClosingWindow&) = delete;
  ClosingWindow& operator=(const ClosingWindow&) = delete;

  // Closes the engine's window and runs a message loop, as the member that waits does; true when
  // the window's WM_QUIT ended that loop.
  bool CloseAndPump() {
    EXPECT_TRUE(session_.engine().PostClose());
    return ModalPump(5000);
  }

  void ExpectNothingSentAndTheControlReleasedOnce() {
    fake::FakeCashChanger& control = session_.control();
    EXPECT_EQ(session_.engine().registrar(), nullptr);
    EXPECT_THAT(EventTexts(session_.engine()), IsEmpty());
    EXPECT_EQ(EngineDriverSendsAfterShutdown(), sends_after_shutdown_);
    EXPECT_THAT(control.ReleaseLog(), ElementsAre("control", "connection point", "container"));
    EXPECT_EQ(control.AdvisedSinkCount(), 0u);
    // Only the fake's registration holds the control, and nobody but this test the sink.
    EXPECT_EQ(control.ExternalRefCount(), 1u);
    ASSERT_NE(sink_, nullptr);
    EXPECT_EQ(sink_->Release(), 0u);
    sink_ = nullptr;
  }

 private:
  PluginSession& session_;
  IDispatch* sink_;
  size_t sends_after_shutdown_;
};

// The window closes while the control pumps inside dispenseChange, with a second call waiting:
// neither gets a reply (each one's result is dropped, which the client wrapper reports), nothing
// is sent, and the control is released once when the dispense's frame returns.
TEST(ClosingMidCall, DuringADispenseWithACallWaitingSendsNothing) {
  Watchdog watchdog("the window closed during a dispense", 60);
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  AppEngine& engine = session.engine();
  ClosingWindow closing(session);
  bool quit = false;
  std::vector<std::string> released_inside;
  control.OnCall("DispenseChange", [&](fake::FakeCashChanger& fake) {
    quit = closing.CloseAndPump();
    released_inside = fake.ReleaseLog();
  });

  StreamCapture capture;
  const int64_t dispense = engine.PostCall(catalogue::kDispenseChange, Dispense(1500));
  const int64_t waiting = engine.PostCall(catalogue::kGetCashBalance);
  engine.WaitForReply(dispense, 5000);
  AppEngine::PumpMessages();
  capture.Stop();

  EXPECT_TRUE(quit);
  // The control is still held while its member runs.
  EXPECT_THAT(released_inside, IsEmpty());
  EXPECT_EQ(engine.ReplyTo(dispense), MethodReply::NoReply());
  EXPECT_EQ(engine.ReplyTo(waiting), MethodReply::NoReply());
  EXPECT_THAT(control.Calls(), ElementsAre("CurrentExit=1", "DispenseChange(1500)"));
  const std::vector<std::string> lines = capture.ErrLines();
  EXPECT_EQ(Count(lines, "TorvanePlugin destruct"), 1u);
  EXPECT_THAT(CalledLines(lines), ElementsAre("dispenseChange called 。。"));
  EXPECT_THAT(WrapperWarnings(lines), SizeIs(2));
  closing.ExpectNothingSentAndTheControlReleasedOnce();
}

// The window closes during a dispense while a removal of the listener and a worker's event wait
// behind it: neither runs, and the event is not delivered.
TEST(ClosingMidCall, DuringADispenseWithARemovalAndAnEventWaitingDeliversNothing) {
  Watchdog watchdog("the window closed with a removal and an event waiting", 60);
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  AppEngine& engine = session.engine();
  ClosingWindow closing(session);
  control.OnCall("DispenseChange", [&](fake::FakeCashChanger& fake) {
    std::thread([&fake] { fake.FireStatusUpdateEvent(5); }).join();
    closing.CloseAndPump();
  });

  StreamCapture capture;
  const int64_t dispense = engine.PostCall(catalogue::kDispenseChange, Dispense(200));
  const int64_t removal = engine.PostCall(catalogue::kRemoveEventsListener);
  engine.WaitForReply(dispense, 5000);
  AppEngine::PumpMessagesFor(50);
  capture.Stop();

  EXPECT_EQ(engine.ReplyTo(removal), MethodReply::NoReply());
  // The one Unadvise is the release's; the removal never ran.
  EXPECT_EQ(control.UnadviseCalls(), 1u);
  const std::vector<std::string> lines = capture.ErrLines();
  EXPECT_EQ(Count(lines, "------ TorvanePlugin::StatusUpdateEvent ------"), 0u);
  EXPECT_THAT(WrapperWarnings(lines), SizeIs(2));
  closing.ExpectNothingSentAndTheControlReleasedOnce();
}

// The window closes while the plugin reads DepositAmount for a DataEvent that the control fired
// from the platform thread's loop: the event is not sent, the sink is unadvised as the event's
// frame returns into the control, and the rest is released once the control's firing is over.
TEST(ClosingMidCall, DuringADataEventsAmountReadReleasesAfterTheFiring) {
  Watchdog watchdog("the window closed during a DataEvent", 60);
  PluginSession session;
  fake::FakeCashChanger& control = session.control();
  ClosingWindow closing(session);
  bool quit = false;
  control.OnCall("DepositAmount", [&](fake::FakeCashChanger&) { quit = closing.CloseAndPump(); });

  StreamCapture capture;
  EXPECT_EQ(control.FireDataEvent(0, 700), S_OK);
  const std::vector<std::string> released_during_firing = control.ReleaseLog();
  const size_t advised_after_firing = control.AdvisedSinkCount();
  AppEngine::PumpMessages();
  capture.Stop();

  EXPECT_TRUE(quit);
  EXPECT_THAT(released_during_firing, IsEmpty());
  EXPECT_EQ(advised_after_firing, 0u);
  // Nothing after the amount read: no re-arm of a control whose plugin is gone.
  EXPECT_THAT(control.Calls(), ElementsAre("DepositAmount"));
  EXPECT_EQ(Count(capture.ErrLines(), "TorvanePlugin destruct"), 1u);
  closing.ExpectNothingSentAndTheControlReleasedOnce();
}


// The deferral is each plugin's own: engine B's call, delivered by the loop inside engine A's
// dispense, runs and answers at once, since B's plugin is idle.
TEST(PumpingControl, AnotherEnginesCallInTheLoopRunsAtOnce) {
  Watchdog watchdog("two engines", 60);
  TwoEngines engines;
  ASSERT_TRUE(engines.loaded());
  bool answered_inside = false;
  int64_t b_call = -1;
  engines.control(0).OnCall("DispenseChange", [&](fake::FakeCashChanger&) {
    b_call = engines.engine(1).PostCall(catalogue::kCheckChangerStatus);
    ModalPump(kPumpMs);
    answered_inside = engines.engine(1).HasReply(b_call);
  });

  StreamCapture capture;
  const MethodReply a_reply = engines.engine(0).Call(catalogue::kDispenseChange, Dispense(30));
  capture.Stop();

  EXPECT_EQ(a_reply, StatusMapReply(0, Int(30), "success"));
  EXPECT_TRUE(answered_inside);
  EXPECT_EQ(engines.engine(1).ReplyTo(b_call), IntegerReply(0));
  EXPECT_THAT(engines.control(1).Calls(), ElementsAre("CheckHealth(1)"));
}

}  // namespace
}  // namespace torvane_test
