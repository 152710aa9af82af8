// The bound of the queue that carries other threads' events to the platform thread: a control that
// fires while the platform thread is busy fills it up to its capacity and no further. What does not
// fit is dropped, the newest first, and each burst of drops is traced once; a DataEvent among the
// dropped still lets the control go on with its next one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <flutter/plugin_registrar_windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "calls/event_queue.h"
#include "direct_plugin.h"
#include "event_test_support.h"
#include "fake_cash_changer.h"
#include "method_catalogue.h"
#include "stream_capture.h"

namespace torvane_test {
namespace {

using engine_driver::AppEngine;
using engine_driver::SentMethodCall;
using testing::ElementsAre;

constexpr size_t kCapacity = torvane::EventQueue::kCapacity;

// The StatusUpdateEvent data the app received, in order.
std::vector<int32_t> StatusData(const AppEngine& engine) {
  std::vector<int32_t> data;
  for (const SentMethodCall& call : engine.SentCalls()) {
    const int32_t* value = std::get_if<int32_t>(&call.arguments);
    if (call.method == "StatusUpdateEvent" && value != nullptr) data.push_back(*value);
  }
  return data;
}

std::vector<int32_t> Sequence(int32_t from, int32_t to) {
  std::vector<int32_t> numbers;
  for (int32_t n = from; n < to; ++n) numbers.push_back(n);
  return numbers;
}

// The trace lines that report a burst of dropped events.
std::vector<std::string> DropLines(const std::vector<std::string>& lines) {
  std::vector<std::string> reports;
  std::copy_if(lines.begin(), lines.end(), std::back_inserter(reports), [](const std::string& l) {
    return l.rfind("TorvanePlugin event queue full", 0) == 0;
  });
  return reports;
}

// Fires `count` status updates numbered from `first` on a worker thread, while the platform thread
// pumps nothing, and waits for the worker.
void FireFromWorker(fake::FakeCashChanger* control, int32_t first, int32_t count) {
  std::thread worker([control, first, count] {
    for (int32_t n = first; n < first + count; ++n) control->FireStatusUpdateEvent(n);
  });
  worker.join();
}

class QueueBound : public testing::Test {
 protected:
  QueueBound() : registrar_(engine_.registrar()) {}

  AppEngine engine_;
  flutter::PluginRegistrarWindows registrar_;
  fake::FakeControlRegistration registration_;
};

TEST_F(QueueBound, KeepsTheOldestEventsAndTracesOneLinePerBurst) {
  Watchdog watchdog("the queue bound", 60);
  StreamCapture capture;
  DirectPlugin plugin(registrar_.messenger());
  fake::FakeCashChanger* control = registration_.Created(0);

  const int32_t overflow = 1000;
  FireFromWorker(control, 0, static_cast<int32_t>(kCapacity) + overflow);
  ASSERT_TRUE(PumpUntil([&] { return StatusData(engine_).size() >= kCapacity; }));
  AppEngine::PumpMessagesFor(100);
  EXPECT_EQ(StatusData(engine_), Sequence(0, static_cast<int32_t>(kCapacity)));

  // Once delivered, the queue takes events again; a second burst is a line of its own.
  engine_.ClearSentCalls();
  FireFromWorker(control, 100000, 10);
  ASSERT_TRUE(PumpUntil([&] { return StatusData(engine_).size() >= 10; }));
  EXPECT_EQ(StatusData(engine_), Sequence(100000, 100010));

  engine_.ClearSentCalls();
  FireFromWorker(control, 200000, static_cast<int32_t>(kCapacity) + 7);
  ASSERT_TRUE(PumpUntil([&] { return StatusData(engine_).size() >= kCapacity; }));
  AppEngine::PumpMessagesFor(100);
  EXPECT_EQ(StatusData(engine_), Sequence(200000, 200000 + static_cast<int32_t>(kCapacity)));

  capture.Stop();
  EXPECT_THAT(DropLines(capture.ErrLines()),
              ElementsAre("TorvanePlugin event queue full, events dropped: 1000",
                          "TorvanePlugin event queue full, events dropped: 7"));
}

TEST_F(QueueBound, ADroppedDataEventIsFollowedByOneReArm) {
  Watchdog watchdog("the dropped data event", 60);
  StreamCapture capture;
  DirectPlugin plugin(registrar_.messenger());
  fake::FakeCashChanger* control = registration_.Created(0);
  control->ClearCalls();

  std::thread worker([control] {
    for (int32_t n = 0; n < static_cast<int32_t>(kCapacity); ++n) control->FireStatusUpdateEvent(n);
    control->FireDataEvent(0);  // dropped: the queue is full
    control->FireDataEvent(0);  // dropped too: one burst
  });
  worker.join();
  ASSERT_TRUE(PumpUntil([&] { return StatusData(engine_).size() >= kCapacity; }));
  AppEngine::PumpMessagesFor(100);
  capture.Stop();

  EXPECT_THAT(DropLines(capture.ErrLines()),
              ElementsAre("TorvanePlugin event queue full, events dropped: 2"));
  // No DataEvent was delivered, so DepositAmount was never read; the control is let go on once.
  EXPECT_THAT(control->Calls(), ElementsAre("DataEventEnabled=-1"));
}

TEST_F(QueueBound, ABurstCutShortByRemovingTheListenerIsNotReported) {
  Watchdog watchdog("the removed burst", 60);
  StreamCapture capture;
  DirectPlugin plugin(registrar_.messenger());
  fake::FakeCashChanger* control = registration_.Created(0);

  FireFromWorker(control, 0, static_cast<int32_t>(kCapacity) + 5);
  plugin.CallWithoutArguments(catalogue::kRemoveEventsListener);
  plugin.CallWithoutArguments(catalogue::kSetEventsListener);
  FireFromWorker(control, 500000, 3);
  ASSERT_TRUE(PumpUntil([&] { return StatusData(engine_).size() >= 3; }));
  AppEngine::PumpMessagesFor(100);
  capture.Stop();

  // What was fired before the removal is gone, what came after arrives, and the burst that the
  // removal dropped anyway is not reported as an overflow.
  EXPECT_EQ(StatusData(engine_), Sequence(500000, 500003));
  EXPECT_THAT(DropLines(capture.ErrLines()), ElementsAre());
}

}  // namespace
}  // namespace torvane_test
