// The plugin against the simulated cash changer where threads and message loops meet: the
// simulator pumping its thread's messages while a member waits (`pump on`), so that the app's next
// calls, the device's events and the window's closing arrive in the middle of a call; and the
// device thread, on which the control lives while the platform thread's loop runs on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cash_changer_sim.h"
#include "method_catalogue.h"
#include "one_reply.h"
#include "stream_capture.h"
#include "till_session.h"
#include "watchdog.h"

namespace end_to_end {
namespace {

using engine_driver::AppEngine;
using engine_driver::MethodReply;
using flutter::EncodableValue;
using torvane_test::StreamCapture;
using torvane_test::Watchdog;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

EncodableValue Dispense(int32_t amount) { return Args({{"dispense", EncodableValue(amount)}}); }
EncodableValue Enabled(bool enabled) { return Args({{"enabled", EncodableValue(enabled)}}); }

// Work that the platform thread's message loop runs later: a one-shot timer whose procedure runs
// `work` wherever a loop dispatches it (inside a pumping member, for these tests).
class LoopWork {
 public:
  LoopWork(DWORD after_ms, std::function<void()> work) : work_(std::move(work)) {
    current_ = this;
    timer_ = ::SetTimer(nullptr, 0, after_ms, &LoopWork::Fire);
  }
  ~LoopWork() {
    if (timer_ != 0) ::KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  LoopWork(const LoopWork&) = delete;
  LoopWork& operator=(const LoopWork&) = delete;
  bool done() const { return done_; }

 private:
  static void CALLBACK Fire(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    if (current_ == nullptr || current_->done_) return;
    current_->timer_ = 0;
    current_->done_ = true;
    current_->work_();
  }

  static LoopWork* current_;
  std::function<void()> work_;
  UINT_PTR timer_ = 0;
  bool done_ = false;
};
LoopWork* LoopWork::current_ = nullptr;

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Calls the app makes while the simulator pumps inside a dispense run after it, in order, one
// reply each; nothing enters the control while the dispense runs.
TEST(PumpingSimulator, CallsInFlightDuringADispenseRunAfterItInOrder) {
  Watchdog watchdog("calls during a pumping dispense", 60);
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Sim("pump on")["status"], 0);
  ASSERT_EQ(till.Sim("delay DispenseChange 300")["status"], 0);
  AppEngine& engine = till.engine();

  StreamCapture capture;
  const int64_t dispense = engine.PostCall(catalogue::kDispenseChange, Dispense(630));
  const int64_t balance = engine.PostCall(catalogue::kGetCashBalance);
  const int64_t health = engine.PostCall(catalogue::kCheckChangerStatus);
  engine.WaitForReply(dispense);
  engine.WaitForReply(balance);
  engine.WaitForReply(health);
  capture.Stop();

  EXPECT_EQ(engine.ReplyTo(dispense), StatusMap(0, EncodableValue(630), "success"));
  EXPECT_EQ(engine.ReplyTo(balance).kind, MethodReply::Kind::kSuccess);
  EXPECT_EQ(engine.ReplyTo(health), Integer(0));
  EXPECT_LT(engine.ReplySequence(dispense), engine.ReplySequence(balance));
  EXPECT_LT(engine.ReplySequence(balance), engine.ReplySequence(health));
  const std::vector<std::string> lines = capture.ErrLines();
  EXPECT_LT(IndexOf(lines, "DispenseChange result 。。 0"),
            IndexOf(lines, "method_call.method_name() = getCashBalance"));
  EXPECT_LT(IndexOf(lines, "ReadCashCounts end 。。 0"),
            IndexOf(lines, "method_call.method_name() = checkChangerStatus"));
  EXPECT_THAT(torvane_test::WrapperWarnings(lines), IsEmpty());
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

// The device's events from its worker thread while the simulator pumps inside a claim wait for
// the claim's reply, and then arrive in the order fired.
TEST(PumpingSimulator, WorkerEventsDuringAClaimArriveAfterItInOrder) {
  Watchdog watchdog("events during a pumping claim", 60);
  TillSession till(CASH_CHANGER_SIM_WORKER_EVENTS);
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Sim("pump on")["status"], 0);
  ASSERT_EQ(till.Sim("delay ClaimDevice 400")["status"], 0);
  size_t sent_during_claim = 99;
  // A jam and its clearing while the claim waits: the worker fires 31 and 32 at once.
  LoopWork inside(50, [&] {
    till.Sim("jam");
    till.Sim("clear");
    ::Sleep(100);
    sent_during_claim = till.Sent("StatusUpdateEvent").size();
  });

  EXPECT_EQ(till.Call(catalogue::kClaimDevice), Integer(0));

  EXPECT_TRUE(inside.done());
  EXPECT_EQ(sent_during_claim, 0u);
  ASSERT_TRUE(till.PumpUntil([&] { return till.Sent("StatusUpdateEvent").size() >= 2; }));
  EXPECT_THAT(till.Sent("StatusUpdateEvent"), ElementsAre(31, 32));
  EXPECT_TRUE(till.AllSentFromThisThread());
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

// The window closes while the simulator pumps inside a dispense, with a call waiting behind it:
// neither gets a reply, nothing is sent, the process goes on, and a new engine finds the device
// released and usable.
TEST(PumpingSimulator, TheWindowClosedDuringADispenseEndsCleanly) {
  Watchdog watchdog("the window closed during a pumping dispense", 60);
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Sim("pump on")["status"], 0);
  ASSERT_EQ(till.Sim("delay DispenseChange 2000")["status"], 0);
  AppEngine& engine = till.engine();
  const size_t sends_before = EngineDriverSendsAfterShutdown();

  StreamCapture capture;
  const int64_t dispense = engine.PostCall(catalogue::kDispenseChange, Dispense(630));
  const int64_t waiting = engine.PostCall(catalogue::kGetCashBalance);
  LoopWork close(100, [&] { engine.PostClose(); });
  engine.WaitForReply(dispense, 10000);
  AppEngine::PumpMessagesFor(100);
  capture.Stop();

  EXPECT_TRUE(close.done());
  EXPECT_EQ(engine.registrar(), nullptr);
  EXPECT_EQ(engine.ReplyTo(dispense), MethodReply::NoReply());
  EXPECT_EQ(engine.ReplyTo(waiting), MethodReply::NoReply());
  EXPECT_THAT(engine.SentCalls(), IsEmpty());
  EXPECT_EQ(EngineDriverSendsAfterShutdown(), sends_before);
  EXPECT_THAT(torvane_test::WrapperWarnings(capture.ErrLines()), SizeIs(2));
  // The claim went with the plugin's control: another instance can claim the device.
  EXPECT_EQ(till.Sim("state")["claimed"], false);
}

// With the device thread, the whole sale runs as on the platform thread: the same replies, the
// same DataEvents, every event sent from the platform thread, while the control lives elsewhere.
TEST(DeviceThreadOnTheSimulator, ASaleRunsAsOnThePlatformThread) {
  for (DWORD options : {DWORD{0}, DWORD{CASH_CHANGER_SIM_WORKER_EVENTS}}) {
    SCOPED_TRACE(options == 0 ? "events from the device thread's loop" : "events from a worker");
    Watchdog watchdog("a sale on the device thread", 60);
    TillSession till(options);
    ASSERT_EQ(till.Call(catalogue::kUseDeviceThread, Enabled(true)), MethodReply::Success());
    ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
    ASSERT_EQ(till.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));
    ASSERT_EQ(till.Sim("insert 1000:2")["status"], 0);
    ASSERT_TRUE(till.PumpUntil([&] { return till.Sent("DataEvent").size() >= 2; }));
    EXPECT_THAT(till.Sent("DataEvent"), ElementsAre(1000, 2000));
    EXPECT_EQ(till.Call(catalogue::kFixDeposit), Integer(0));
    EXPECT_EQ(till.Call(catalogue::kEndDeposit, Args({{"end_deposit", EncodableValue(1)}})),
              Integer(0));
    EXPECT_EQ(till.Call(catalogue::kDispenseChange, Dispense(630)),
              StatusMap(0, EncodableValue(630), "success"));
    EXPECT_EQ(ValueOf(till.Sim("take")["taken"].get<std::string>()), 630);
    EXPECT_TRUE(till.AllSentFromThisThread());
    EXPECT_EQ(till.MoneyHeld(), 112250 + 2000 - 630);
    EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
  }
}

// A two-second dispense on the device thread leaves the platform thread's loop running: its
// timer keeps ticking while the call is out, and the reply comes when the device is done.
TEST(DeviceThreadOnTheSimulator, ALongDispenseLeavesThePlatformLoopRunning) {
  Watchdog watchdog("a long dispense on the device thread", 60);
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kUseDeviceThread, Enabled(true)), MethodReply::Success());
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Sim("delay DispenseChange 2000")["status"], 0);
  AppEngine& engine = till.engine();

  const int64_t dispense = engine.PostCall(catalogue::kDispenseChange, Dispense(630));
  size_t ticks_before_reply = 0;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, nullptr);
  ASSERT_TRUE(till.PumpUntil([&] {
    MSG message;
    while (::PeekMessageW(&message, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      if (!engine.HasReply(dispense)) ++ticks_before_reply;
    }
    return engine.HasReply(dispense);
  }));
  ::KillTimer(nullptr, timer);

  EXPECT_EQ(engine.ReplyTo(dispense), StatusMap(0, EncodableValue(630), "success"));
  // A loop held by the call would have seen no tick until the reply.
  EXPECT_GT(ticks_before_reply, 10u);
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

// The window closes while a dispense runs on the device thread: no reply, nothing sent; the
// destruction waits for the dispense, and the device is released when it returns.
TEST(DeviceThreadOnTheSimulator, TheWindowClosedMidDispenseEndsCleanly) {
  Watchdog watchdog("closing during a dispense on the device thread", 60);
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kUseDeviceThread, Enabled(true)), MethodReply::Success());
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Sim("delay DispenseChange 500")["status"], 0);
  AppEngine& engine = till.engine();
  const size_t sends_before = EngineDriverSendsAfterShutdown();

  StreamCapture capture;
  const int64_t dispense = engine.PostCall(catalogue::kDispenseChange, Dispense(630));
  const int64_t waiting = engine.PostCall(catalogue::kCheckChangerStatus);
  AppEngine::PumpMessagesFor(100);
  ASSERT_TRUE(engine.PostClose());
  AppEngine::PumpMessages();
  capture.Stop();

  EXPECT_EQ(engine.registrar(), nullptr);
  EXPECT_EQ(engine.ReplyTo(dispense), MethodReply::NoReply());
  EXPECT_EQ(engine.ReplyTo(waiting), MethodReply::NoReply());
  EXPECT_THAT(engine.SentCalls(), IsEmpty());
  EXPECT_EQ(EngineDriverSendsAfterShutdown(), sends_before);
  // The dispense finished (the change is in the exit) before the destruction returned, and the
  // control's claim went with it.
  const nlohmann::json state = till.Sim("state");
  EXPECT_EQ(ValueOf(state["exit"].get<std::string>()), 630);
  EXPECT_EQ(state["claimed"], false);
}

}  // namespace
}  // namespace end_to_end
