// Events reach the app in the order the control fired them, through the plugin DLL: an event fired
// on the platform thread while events from another thread are still pending waits behind them,
// also while those are being delivered, and also when the control fires it from inside the re-arm
// of a queued DataEvent; and while an event delivered at once is still being delivered. With
// nothing pending it is delivered at once.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "event_test_support.h"
#include "method_catalogue.h"
#include "plugin_session.h"
#include "stream_capture.h"

namespace torvane_test {
namespace {

using fake::FakeCashChanger;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Waits, bounded and without pumping, until `value` reaches `target`; says whether it did.
bool WaitFor(const std::atomic<long>& value, long target) {
  const ULONGLONG deadline = ::GetTickCount64() + 10000;
  while (value.load() < target) {
    if (::GetTickCount64() >= deadline) return false;
    ::SwitchToThread();
  }
  return true;
}

// A worker and the platform thread fire status updates in turn, each carrying the sequence number
// taken as it fires: the worker the even ones, the platform thread the odd ones. 200 of them, so
// that the queue drains in more than one batch.
TEST(EventOrder, AWorkerAndThePlatformThreadFiringInTurnReachTheAppInFiringOrder) {
  Watchdog watchdog("the events fired in turn", 60);
  struct Case {
    const char* name;
    // Before each of its events the platform thread lets everything fired so far arrive.
    bool deliver_all_first;
  };
  const Case cases[] = {
      {"the worker's events still queued: the platform thread's wait behind them", false},
      {"nothing pending: the platform thread's go at once", true},
  };
  constexpr long kEvents = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSession session;
    FakeCashChanger& control = session.control();
    // The sequence number of the next event to fire.
    std::atomic<long> next{0};
    StreamCapture capture;
    std::thread worker([&] {
      for (long sequence = 0; sequence < kEvents; sequence += 2) {
        if (!WaitFor(next, sequence)) return;
        control.FireStatusUpdateEvent(sequence);
        next = sequence + 1;
      }
    });
    bool in_turn = true;
    std::vector<size_t> sent_at_once;  // what each platform event added to the sent count at once
    for (long sequence = 1; sequence < kEvents && in_turn; sequence += 2) {
      in_turn = WaitFor(next, sequence);
      if (c.deliver_all_first) {
        in_turn = in_turn && PumpUntil([&] {
                    return SentCount(session.engine()) >= static_cast<size_t>(sequence);
                  });
      }
      const size_t before = SentCount(session.engine());
      control.FireStatusUpdateEvent(sequence);
      sent_at_once.push_back(SentCount(session.engine()) - before);
      next = sequence + 1;
    }
    worker.join();
    const bool arrived = PumpUntil([&] { return SentCount(session.engine()) >= kEvents; });
    capture.Stop();

    ASSERT_TRUE(in_turn);
    EXPECT_TRUE(arrived);
    std::vector<std::string> expected;
    for (long sequence = 0; sequence < kEvents; ++sequence) {
      expected.push_back(Event("StatusUpdateEvent", sequence));
    }
    EXPECT_THAT(EventTexts(session.engine()), ElementsAreArray(expected));
    EXPECT_THAT(sent_at_once,
                ::testing::Each(static_cast<size_t>(c.deliver_all_first ? 1 : 0)));
  }
}

// The worker's first DataEvent is queued behind nothing, then two status updates behind it; the
// control holds its second DataEvent (DataEventEnabled is clear). The platform thread takes all
// three off the queue at once; the re-arm after the first makes the control fire the held one on
// the platform thread, from inside the put: it waits behind the two status updates still in the
// batch, and a status update fired on the platform thread while it is queued waits behind it.
TEST(EventOrder, AnEventFiredInsideTheRearmOfAQueuedDataEventWaitsBehindTheRestOfItsBatch) {
  Watchdog watchdog("the events around a re-arm", 60);
  PluginSession session(ControlSetup::kFake, [](FakeCashChanger& control) {
    control.UseInputModel(FakeCashChanger::HeldDelivery::kInsidePut);
  });
  FakeCashChanger& control = session.control();
  session.Call(catalogue::kStartDeposit);
  StreamCapture capture;

  // The DataEvents' sequence numbers travel as their deposit amounts.
  std::thread([&control] {
    control.FireDataEvent(0, 1);
    control.FireStatusUpdateEvent(2);
    control.FireStatusUpdateEvent(3);
    control.FireDataEvent(0, 4);
  }).join();
  const size_t held = control.HeldDataEvents();
  const size_t sent_before_pumping = SentCount(session.engine());

  const bool batch_arrived = PumpUntil([&] { return SentCount(session.engine()) >= 3; });
  const size_t sent_after_batch = SentCount(session.engine());
  const size_t held_after_batch = control.HeldDataEvents();
  control.FireStatusUpdateEvent(5);
  const size_t sent_after_firing = SentCount(session.engine());
  const bool all_arrived = PumpUntil([&] { return SentCount(session.engine()) >= 5; });
  capture.Stop();

  EXPECT_EQ(held, 1u);
  EXPECT_EQ(sent_before_pumping, 0u);
  EXPECT_TRUE(batch_arrived);
  EXPECT_EQ(sent_after_batch, 3u);
  EXPECT_EQ(held_after_batch, 0u);
  EXPECT_EQ(sent_after_firing, 3u);
  EXPECT_TRUE(all_arrived);
  EXPECT_THAT(EventTexts(session.engine()),
              ElementsAre(Event("DataEvent", 1), Event("StatusUpdateEvent", 2),
                          Event("StatusUpdateEvent", 3), Event("DataEvent", 4),
                          Event("StatusUpdateEvent", 5)));
}

// A DataEvent fired on the platform thread with nothing pending is delivered at once; the control
// fires a status update while the plugin reads its DepositAmount (as an out-of-process control's
// event reaches the apartment while it waits for the call). The DataEvent was fired first, so the
// status update waits for it.
TEST(EventOrder, AnEventFiredWhileADataEventIsDeliveredAtOnceWaitsForIt) {
  Watchdog watchdog("the event fired during a delivery", 60);
  PluginSession session;
  FakeCashChanger& control = session.control();
  control.OnCall("DepositAmount", [](FakeCashChanger& fake) {
    fake.OnCall("DepositAmount", nullptr);  // once
    fake.FireStatusUpdateEvent(2);
  });
  StreamCapture capture;

  control.FireDataEvent(0, 1);
  const size_t sent_at_once = SentCount(session.engine());
  const bool arrived = PumpUntil([&] { return SentCount(session.engine()) >= 2; });
  capture.Stop();

  EXPECT_EQ(sent_at_once, 1u);
  EXPECT_TRUE(arrived);
  EXPECT_THAT(EventTexts(session.engine()),
              ElementsAre(Event("DataEvent", 1), Event("StatusUpdateEvent", 2)));
}

}  // namespace
}  // namespace torvane_test
