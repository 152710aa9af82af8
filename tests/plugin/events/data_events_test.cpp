// Every DataEvent reaches the app, through the plugin DLL against a fake control that follows the
// input model of a conforming control: it clears DataEventEnabled as it delivers a DataEvent and
// holds the later ones until the plugin sets DataEventEnabled again, which it does once it has
// handled each one (and in "setEventsListener"). The control delivers a held one either from
// inside that put or on a later pump.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "call_lines.h"
#include "event_test_support.h"
#include "hresult_text.h"
#include "method_catalogue.h"
#include "plugin_session.h"
#include "stream_capture.h"

namespace torvane_test {
namespace {

using engine_driver::AppEngine;
using engine_driver::SentMethodCall;
using fake::FakeCashChanger;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using HeldDelivery = FakeCashChanger::HeldDelivery;

// A plugin session whose fake follows the input model, with a deposit started (which sets
// DataEventEnabled).
class DepositSession {
 public:
  explicit DepositSession(HeldDelivery delivery)
      : session_(ControlSetup::kFake,
                 [delivery](FakeCashChanger& control) { control.UseInputModel(delivery); }) {
    EXPECT_EQ(session_.Call(catalogue::kStartDeposit).reply,
              StatusMapReply(0, flutter::EncodableValue(0), "success"));
    control().ClearCalls();
  }

  PluginSession& session() { return session_; }
  FakeCashChanger& control() { return session_.control(); }
  std::vector<std::string> events() { return EventTexts(session_.engine()); }
  bool PumpUntilSent(size_t count) {
    return PumpUntil([&] { return SentCount(session_.engine()) >= count; });
  }

 private:
  PluginSession session_;
};

// The lines, the control calls and the event of each DataEvent handled, in turn.
std::vector<std::string> Repeated(const std::vector<std::string>& part, size_t times) {
  std::vector<std::string> all;
  for (size_t i = 0; i < times; ++i) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Ten items go in, each a DataEvent that carries the deposit's running amount; the app gets ten
// DataEvents in order, each with the DepositAmount of its own delivery, on the platform thread.
TEST(DataEvents, EveryItemOfADepositReachesTheAppWithItsRunningAmount) {
  Watchdog watchdog("the deposit's DataEvents", 60);
  struct Case {
    const char* name;
    bool from_worker;
    HeldDelivery delivery;
  };
  const Case cases[] = {
      // Each is handled, and DataEventEnabled set again, before the next is fired.
      {"fired on the platform thread", false, HeldDelivery::kPosted},
      // The first is queued for the platform thread; the control holds the other nine.
      {"fired from a worker thread, the held ones posted", true, HeldDelivery::kPosted},
      {"fired from a worker thread, the held ones delivered inside the put", true,
       HeldDelivery::kInsidePut},
  };
  const long items[] = {10, 50, 100, 500, 1000, 10, 2000, 5000, 100, 10000};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DepositSession deposit(c.delivery);
    FakeCashChanger& control = deposit.control();
    std::vector<std::string> expected;
    long running = 0;
    for (long item : items) {
      running += item;
      expected.push_back(Event("DataEvent", running));
    }

    StreamCapture capture;
    const auto insert = [&control, &items] {
      long amount = 0;
      for (long item : items) {
        amount += item;
        control.FireDataEvent(0, amount);
      }
    };
    if (c.from_worker) {
      std::thread(insert).join();
    } else {
      insert();
    }
    const bool arrived = deposit.PumpUntilSent(std::size(items));
    AppEngine::PumpMessages();  // nothing more comes
    capture.Stop();

    EXPECT_TRUE(arrived);
    EXPECT_THAT(deposit.events(), ElementsAreArray(expected));
    for (const SentMethodCall& call : deposit.session().engine().SentCalls()) {
      EXPECT_EQ(call.thread_id, ::GetCurrentThreadId());
    }
    EXPECT_EQ(control.HeldDataEvents(), 0u);
    EXPECT_THAT(control.Calls(), ElementsAreArray(Repeated({"DepositAmount", "DataEventEnabled=-1"},
                                                           std::size(items))));
    EXPECT_THAT(capture.ErrLines(), ElementsAreArray(Repeated(DataEventLines(0), std::size(items))));
  }
}

// The listener removed in the middle of a deposit: the control delivers the next DataEvent to no
// one (and clears DataEventEnabled), and holds the one after. "setEventsListener" sets
// DataEventEnabled again, so that one comes through; delivered from inside that put it arrives
// during the call, before its reply.
TEST(DataEvents, SetEventsListenerAfterARemovalLetsTheHeldDataEventThrough) {
  Watchdog watchdog("the listener set again", 60);
  for (HeldDelivery delivery : {HeldDelivery::kInsidePut, HeldDelivery::kPosted}) {
    const bool inside = delivery == HeldDelivery::kInsidePut;
    SCOPED_TRACE(inside ? "delivered inside the put" : "posted");
    DepositSession deposit(delivery);
    FakeCashChanger& control = deposit.control();
    StreamCapture capture;
    EXPECT_EQ(control.FireDataEvent(0, 100), S_OK);
    capture.Stop();
    deposit.session().Call(catalogue::kRemoveEventsListener);
    EXPECT_EQ(control.FireDataEvent(0, 300), S_FALSE);  // to no sink
    EXPECT_EQ(control.FireDataEvent(0, 450), S_OK);
    EXPECT_EQ(control.HeldDataEvents(), 1u);

    const CallOutcome set = deposit.session().Call(catalogue::kSetEventsListener);

    EXPECT_EQ(set.reply, EmptyReply());
    std::vector<std::string> lines =
        CallLines(catalogue::kSetEventsListener, {"InitCashChangerEvents", "Advise success: 0"});
    std::vector<std::string> calls = {"DataEventEnabled=-1"};
    if (inside) {
      const std::vector<std::string> delivered = DataEventLines(0);
      lines.insert(lines.end(), delivered.begin(), delivered.end());
      calls.insert(calls.end(), {"DepositAmount", "DataEventEnabled=-1"});
    }
    EXPECT_THAT(set.err_lines, ElementsAreArray(lines));
    EXPECT_THAT(set.calls, ElementsAreArray(calls));
    EXPECT_EQ(SentCount(deposit.session().engine()), inside ? 2u : 1u);

    control.ClearCalls();
    StreamCapture pumped;
    EXPECT_TRUE(deposit.PumpUntilSent(2));
    pumped.Stop();
    EXPECT_THAT(deposit.events(),
                ElementsAre(Event("DataEvent", 100), Event("DataEvent", 450)));
    EXPECT_EQ(control.HeldDataEvents(), 0u);
    if (!inside) {
      EXPECT_THAT(control.Calls(), ElementsAre("DepositAmount", "DataEventEnabled=-1"));
    }
  }
}

// A re-arm whose put fails is traced with its HRESULT (the one an exception filled in later
// gives, too); the event is still sent, the listener stays, and the next events are forwarded.
TEST(DataEvents, AFailedRearmIsTracedAndChangesNothingElse) {
  struct Case {
    const char* name;
    bool in_set_events_listener;  // else after a DataEvent
    HRESULT hr;
    bool deferred;
  };
  const Case cases[] = {
      {"after a DataEvent", false, static_cast<HRESULT>(0x80041234), false},
      {"after a DataEvent, the failure filled in later", false, E_ACCESSDENIED, true},
      {"in setEventsListener", true, static_cast<HRESULT>(0x80041234), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PluginSession session;
    FakeCashChanger& control = session.control();
    control.SetResult("DepositAmount", 700);
    control.FailMember("DataEventEnabled", c.hr, L"not now", c.deferred);
    const std::string failed_line = "DataEventEnabled re-arm failed: " + Hex(c.hr);

    if (c.in_set_events_listener) {
      const CallOutcome set = session.Call(catalogue::kSetEventsListener);
      EXPECT_EQ(set.reply, EmptyReply());
      EXPECT_THAT(set.err_lines,
                  ElementsAreArray(CallLines(catalogue::kSetEventsListener,
                                             {"InitCashChangerEvents", failed_line})));
      EXPECT_THAT(set.out_lines, IsEmpty());
      EXPECT_THAT(set.calls, ElementsAre("DataEventEnabled=-1"));
    } else {
      control.ClearCalls();
      StreamCapture capture;
      EXPECT_EQ(control.FireDataEvent(0), S_OK);
      capture.Stop();
      std::vector<std::string> lines = DataEventLines(0);
      lines.push_back(failed_line);
      EXPECT_THAT(capture.ErrLines(), ElementsAreArray(lines));
      EXPECT_THAT(capture.OutLines(), IsEmpty());
      EXPECT_THAT(control.Calls(), ElementsAre("DepositAmount", "DataEventEnabled=-1"));
    }

    // Still attached: the next events are forwarded as ever.
    EXPECT_EQ(control.AdvisedSinkCount(), 1u);
    StreamCapture capture;
    control.FireStatusUpdateEvent(5);
    control.FireDataEvent(0);
    capture.Stop();
    std::vector<std::string> sent;
    if (!c.in_set_events_listener) sent.push_back(Event("DataEvent", 700));
    sent.insert(sent.end(), {Event("StatusUpdateEvent", 5), Event("DataEvent", 700)});
    EXPECT_THAT(EventTexts(session.engine()), ElementsAreArray(sent));
  }
}

// A DataEvent dropped because DepositAmount failed still counts as handled: DataEventEnabled is set
// again, and the control's next DataEvent comes through.
TEST(DataEvents, ADataEventDroppedForItsDepositAmountIsStillRearmed) {
  DepositSession deposit(HeldDelivery::kInsidePut);
  FakeCashChanger& control = deposit.control();
  control.FailCallAt(0, E_FAIL);  // the first DepositAmount read

  StreamCapture capture;
  EXPECT_EQ(control.FireDataEvent(0, 100), S_OK);
  EXPECT_EQ(control.FireDataEvent(0, 250), S_OK);
  capture.Stop();

  std::vector<std::string> lines = DataEventLines(0);
  lines.push_back("------ DataEvent dropped, DepositAmount failed: " +
                  std::to_string(static_cast<long>(E_FAIL)));
  const std::vector<std::string> second = DataEventLines(0);
  lines.insert(lines.end(), second.begin(), second.end());
  EXPECT_THAT(capture.ErrLines(), ElementsAreArray(lines));
  EXPECT_THAT(control.Calls(), ElementsAre("DepositAmount", "DataEventEnabled=-1", "DepositAmount",
                                           "DataEventEnabled=-1"));
  EXPECT_EQ(control.HeldDataEvents(), 0u);
  EXPECT_THAT(deposit.events(), ElementsAre(Event("DataEvent", 250)));
}

}  // namespace
}  // namespace torvane_test
