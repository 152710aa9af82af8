// The simulated control's events, as advised sinks see them: through the creating thread's
// message queue by default, from a worker thread of the instance as an option, in order, with
// their arguments reversed and by reference where the events dispinterface says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sim_com_support.h"

namespace sim_test {
namespace {

using ::testing::ElementsAre;

// Ids of the events as the sink receives them, used to pick one kind of event out of a mixed list.
constexpr DISPID kData = 1;
constexpr DISPID kDirectIOEvent = 2;
constexpr DISPID kStatusUpdate = 5;

// In the default mode an event waits as a message for the thread that created the control, so
// nothing arrives until this thread pumps. The test deposits money, jams and clears the device and
// collects the coins, then checks order, thread and argument types.
TEST(SimEvents, ComeThroughTheCreatingThreadsMessageQueueInOrder) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  // The test owns the first reference and the connection point adds its own on Advise, so the sink
  // must be released at the end, after Unadvise.
  RecordingSink* sink = new RecordingSink();
  std::vector<long> amounts;
  // As the app does: read the amount, then take the next DataEvent.
  sink->on_event = [&](const SeenEvent& event) {
    // Other events come to the same handler later, and they must not add to the amounts.
    if (event.id != kData) return;
    // This calls the control again from inside its own event, which it must allow.
    amounts.push_back(control.Long(L"DepositAmount"));
    control.PutBool(L"DataEventEnabled", true);
  };
  const DWORD cookie = Advise(control.get(), sink);
  ASSERT_NE(cookie, 0u);
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  ASSERT_EQ(Sim("insert 1000:2,500:1")["status"], 0);
  EXPECT_TRUE(sink->Events().empty()) << "nothing is fired inside a call";
  ASSERT_TRUE(PumpUntil([&] { return sink->Events().size() >= 3; }));
  // One event for each piece, each seeing the deposit as it stood then: 1000, 1000 + 1000 = 2000,
  // 2000 + 500 = 2500.
  EXPECT_EQ(amounts, std::vector<long>({1000, 2000, 2500}));
  for (const SeenEvent& event : sink->Events()) {
    EXPECT_EQ(event.id, kData);
    EXPECT_EQ(event.thread, ::GetCurrentThreadId());
    EXPECT_EQ(event.arg_count, 1u);
    EXPECT_EQ(event.types[0], VT_I4);
    EXPECT_EQ(event.number, 0);
  }
  ASSERT_EQ(control.Call(L"FixDeposit"), 0);
  ASSERT_EQ(control.Call(L"EndDeposit", std::move(fake::DispArgs().Long(2))), 0);

  ASSERT_EQ(Sim("jam")["status"], 0);
  ASSERT_EQ(Sim("clear")["status"], 0);
  long data = 1;  // coins
  std::wstring text;
  ASSERT_EQ(control.DirectIO(9, &data, &text), 0);
  // Seven are the three DataEvents, the three status updates and one DirectIOEvent.
  ASSERT_TRUE(PumpUntil([&] { return sink->Events().size() >= 7; }));
  const std::vector<SeenEvent> events = sink->Events();
  // The first two come from the jam and its clearing, the third from the collection. The filter
  // keeps the order in which they were fired.
  EXPECT_THAT(Numbers(events, kStatusUpdate), ElementsAre(31, 32, 11));
  ASSERT_EQ(events.back().id, kDirectIOEvent);
  const SeenEvent& collected = events.back();
  EXPECT_EQ(collected.arg_count, 3u);
  // Arguments arrive in reverse, so the first one, the number of the command, has the highest
  // index. The other two are by reference, so that a handler can write to them.
  EXPECT_EQ(collected.types[2], VT_I4);
  EXPECT_EQ(collected.types[1], VT_BYREF | VT_I4);
  EXPECT_EQ(collected.types[0], VT_BYREF | VT_BSTR);
  EXPECT_EQ(collected.number, 9);
  // The coins of the float plus the 500 put in. The two 1000 bills of the deposit are not part of
  // it, since only coins were asked for.
  EXPECT_EQ(collected.data, 17250 + 500);
  // The 500 coins are 20 from the float and 1 from the deposit.
  EXPECT_EQ(collected.text, L"1:50,5:40,10:50,50:30,100:50,500:21;1000:0,2000:0,5000:0,10000:0");
  Unadvise(control.get(), cookie);
  sink->Release();
}

// With worker events the sink is called on another thread, and no pumping is needed. The next
// DataEvent waits until DataEventEnabled is set again, which is what keeps the amounts predictable
// here although two threads are at work.
TEST(SimEvents, ComeFromTheInstancesWorkerThreadAndWaitForTheAppToHandleThem) {
  ScopedActivation activation(CASH_CHANGER_SIM_WORKER_EVENTS);
  Control control;
  control.OpenAsThePluginDoes();
  RecordingSink* sink = new RecordingSink();
  ASSERT_NE(Advise(control.get(), sink), 0u);
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  ASSERT_EQ(Sim("insert 1000:2,500:1")["status"], 0);
  // The app handles each event later, on its own thread, as the plugin does.
  std::vector<long> amounts;
  for (size_t handled = 1; handled <= 3; ++handled) {
    // Waits for one event at a time. Reading the amount comes before the enabling, as after it the
    // next event could already change what is read.
    ASSERT_TRUE(sink->WaitFor(handled)) << "event " << handled;
    amounts.push_back(control.Long(L"DepositAmount"));
    control.PutBool(L"DataEventEnabled", true);
  }
  EXPECT_EQ(amounts, std::vector<long>({1000, 2000, 2500}));
  const std::vector<SeenEvent> events = sink->Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_NE(events[0].thread, ::GetCurrentThreadId());
  EXPECT_EQ(events[1].thread, events[0].thread);
  EXPECT_EQ(events[2].thread, events[0].thread);
  ASSERT_EQ(Sim("jam")["status"], 0);
  ASSERT_TRUE(sink->WaitFor(4));
  EXPECT_THAT(Numbers(sink->Events(), kStatusUpdate), ElementsAre(31));
  // The control goes first, so that its worker has stopped and given up the sink before the test
  // gives up its own reference.
  control.Reset();
  sink->Release();
}

// A frozen event must be kept, not dropped: it stays away while messages are pumped and arrives
// once the events thaw.
TEST(SimEvents, FrozenEventsWaitUntilTheyThaw) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  RecordingSink* sink = new RecordingSink();
  ASSERT_NE(Advise(control.get(), sink), 0u);
  control.PutBool(L"FreezeEvents", true);
  ASSERT_EQ(Sim("jam")["status"], 0);
  // Without pumping, the empty list would prove nothing, since events in this mode need the
  // message queue anyway.
  PumpWaiting();
  PumpWaiting();
  EXPECT_TRUE(sink->Events().empty());
  control.PutBool(L"FreezeEvents", false);
  ASSERT_TRUE(PumpUntil([&] { return !sink->Events().empty(); }));
  EXPECT_THAT(Numbers(sink->Events(), kStatusUpdate), ElementsAre(31));
  control.Reset();
  sink->Release();
}

// A sink may remove itself in its own handler. The other sink must still get the event, and the
// first must stay alive until its handler returns.
TEST(SimEvents, EverySinkIsFiredAndOneMayUnadviseItselfWhileFired) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  RecordingSink* first = new RecordingSink();
  RecordingSink* second = new RecordingSink();
  const DWORD first_cookie = Advise(control.get(), first);
  ASSERT_NE(first_cookie, 0u);
  ASSERT_NE(Advise(control.get(), second), 0u);
  EXPECT_EQ(first->refs(), 2u) << "the connection point holds one reference";
  ULONG refs_while_fired = 0;
  first->on_event = [&](const SeenEvent&) {
    // Read before Unadvise, while the connection point still has its reference: one for the test,
    // one for the connection point and one for the firing in progress make 3.
    refs_while_fired = first->refs();
    Unadvise(control.get(), first_cookie);
  };
  ASSERT_EQ(Sim("jam")["status"], 0);
  // Waits on the second sink, because the first one's event alone would not show that the firing
  // went on after the Unadvise.
  ASSERT_TRUE(PumpUntil([&] { return !second->Events().empty(); }));
  EXPECT_EQ(refs_while_fired, 3u) << "a reference held while it is fired";
  ASSERT_EQ(Sim("clear")["status"], 0);
  ASSERT_TRUE(PumpUntil([&] { return second->Events().size() >= 2; }));
  // The first sink has the jam but not the clearing, which came after it had left.
  EXPECT_THAT(Numbers(first->Events(), kStatusUpdate), ElementsAre(31));
  EXPECT_THAT(Numbers(second->Events(), kStatusUpdate), ElementsAre(31, 32));
  EXPECT_EQ(first->refs(), 1u);
  control.Reset();
  EXPECT_EQ(second->refs(), 1u) << "the control let its sinks go";
  first->Release();
  second->Release();
}

// A burst through COM: the instance's own event thread fires the numbered events one after
// another, on the worker or through the creating thread's message queue.
class SimBurst : public ::testing::TestWithParam<DWORD> {};

// Fires many events without a gap and compares the whole list, so one lost, doubled or out of
// order shows up. Runs once for each way of delivery.
TEST_P(SimBurst, FiresEveryNumberInOrderOnTheInstancesEventThread) {
  ScopedActivation activation(GetParam());
  Control control;
  control.OpenAsThePluginDoes();
  RecordingSink* sink = new RecordingSink();
  const DWORD cookie = Advise(control.get(), sink);
  ASSERT_NE(cookie, 0u);
  // Must match the count in the request below, whose second number is the first one fired: 40 up
  // to 5039.
  constexpr long kCount = 5000;
  ASSERT_EQ(Sim("burst 5000 40")["status"], 0);
  // Pumping serves both modes: the queue needs it, and for the worker it is just a way of waiting.
  ASSERT_TRUE(PumpUntil([&] { return sink->Events().size() >= kCount; }));
  const std::vector<SeenEvent> events = sink->Events();
  std::vector<long> expected;
  for (long n = 40; n < 40 + kCount; ++n) expected.push_back(n);
  EXPECT_EQ(Numbers(events, kStatusUpdate), expected);
  const bool worker = GetParam() == CASH_CHANGER_SIM_WORKER_EVENTS;
  for (const SeenEvent& event : events) {
    // Checks both directions at once: with the worker no event may come on this thread, and with
    // the queue each one must.
    ASSERT_EQ(event.thread != ::GetCurrentThreadId(), worker);
  }
  // The request without numbers starts nothing and reports on the burst.
  const nlohmann::json state = Sim("burst");
  EXPECT_EQ(state["fired"], kCount);
  EXPECT_EQ(state["running"], false);
  Unadvise(control.get(), cookie);
  sink->Release();
}

// The value 0 is the default, delivery through the message queue.
INSTANTIATE_TEST_SUITE_P(OnBothEventThreads, SimBurst,
                         ::testing::Values(DWORD{0}, DWORD{CASH_CHANGER_SIM_WORKER_EVENTS}),
                         [](const ::testing::TestParamInfo<DWORD>& param) {
                           return param.param == 0 ? std::string("MessageQueue")
                                                  : std::string("WorkerThread");
                         });

// Holds the worker inside a handler and releases the control meanwhile. The release must wait for
// the handler, or the worker would go on in an object that no longer exists.
TEST(SimEvents, ReleasingTheControlWaitsForAWorkersEventInProgress) {
  ScopedActivation activation(CASH_CHANGER_SIM_WORKER_EVENTS);
  Control control;
  control.OpenAsThePluginDoes();
  RecordingSink* sink = new RecordingSink();
  HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE go = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Written by the worker and read by this thread, hence atomic.
  std::atomic<bool> returned{false};
  sink->on_event = [&](const SeenEvent&) {
    ::SetEvent(entered);
    ::WaitForSingleObject(go, 10000);
    // Set as the handler's last step, so true means that the worker had got through it.
    returned = true;
  };
  ASSERT_NE(Advise(control.get(), sink), 0u);
  ASSERT_EQ(Sim("jam")["status"], 0);
  // Goes on once the worker is known to be in the handler; otherwise the release might come before
  // the event and test nothing.
  ASSERT_EQ(::WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
  // Another thread has to let the handler go, since this one is blocked in Reset by then. The
  // pause gives Reset time to start waiting.
  std::thread releaser([&] {
    ::Sleep(30);
    ::SetEvent(go);
  });
  control.Reset();
  EXPECT_TRUE(returned.load()) << "the control was freed while its worker was firing";
  releaser.join();
  ::CloseHandle(entered);
  ::CloseHandle(go);
  EXPECT_EQ(sink->refs(), 1u);
  sink->Release();
}

}  // namespace
}  // namespace sim_test
