// `pump on`: the simulator's waits pump the calling thread's messages, as COM's modal loop does,
// holding no lock of its own meanwhile: a delay and a ClaimDevice waiting for another holder
// dispatch what comes, a WM_QUIT ends them early and is posted again, and what is dispatched may
// call into the simulator again (a member of the same instance, a request, another instance's
// claim, the release of an instance's last reference). Each case runs with the instance on the
// test's own thread and on an apartment thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "sim_com_support.h"
#include "sta_thread.h"
#include "watchdog.h"
#include "window_tasks.h"

namespace sim_test {
namespace {

using fake::DispArgs;

class SimPump : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) own_ = std::make_unique<StaThread>();
    There([this] {
      control_ = ControlFromClassObject();
      ASSERT_NE(control_, nullptr);
      tasks_ = std::make_unique<WindowTasks>();
    });
    ASSERT_EQ(Sim("pump on")["status"], 0);
  }

  void TearDown() override {
    There([this] {
      control_.reset();
      tasks_.reset();
      PumpWaiting();
    });
  }

  // Runs `task` on the instance's thread and waits for it.
  void There(const std::function<void()>& task) {
    if (own_ != nullptr) {
      own_->Run(task);
    } else {
      task();
    }
  }

  // The instance's thread: the test's own, or an apartment thread of its own.
  ScopedActivation activation_;
  std::unique_ptr<StaThread> own_;
  std::unique_ptr<Control> control_;
  std::unique_ptr<WindowTasks> tasks_;
};

TEST_P(SimPump, ADelayDispatchesTheThreadsMessagesAndAMemberOfTheSameInstanceRunsInIt) {
  There([this] { control_->OpenAsThePluginDoes(); });
  ASSERT_EQ(Sim("delay CheckHealth 300")["status"], 0);
  bool returned = false;
  bool ran_inside = false;
  long nested_status = -1;
  long nested_dispense = -1;
  long code = -1;
  There([&] {
    tasks_->Post([&] {
      ran_inside = !returned;
      nested_status = control_->Long(L"DepositStatus");
      nested_dispense = control_->Call(L"DispenseChange", std::move(DispArgs().Long(100)));
    });
    code = control_->Call(L"CheckHealth", std::move(DispArgs().Long(1)));
    returned = true;
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(ran_inside) << "the message was not dispatched during the delay";
  EXPECT_EQ(nested_status, 2);
  EXPECT_EQ(nested_dispense, 0);
  EXPECT_EQ(ValueOf(Sim("state")["exit"]), 100);
}

TEST_P(SimPump, ARequestFromInsideThePumpIsCarriedOut) {
  There([this] {
    control_->OpenAsThePluginDoes();
    ASSERT_EQ(control_->Call(L"BeginDeposit"), 0);
  });
  ASSERT_EQ(Sim("delay FixDeposit 300")["status"], 0);
  nlohmann::json state;
  nlohmann::json insert;
  long code = -1;
  There([&] {
    tasks_->Post([&] {
      state = Sim("state");
      insert = Sim("insert 1000:1");
    });
    code = control_->Call(L"FixDeposit");
  });
  EXPECT_EQ(state["status"], 0);
  EXPECT_EQ(state["state"], "enabled");
  EXPECT_EQ(state["depositStatus"], 1) << "asked before FixDeposit ran, after its delay";
  EXPECT_EQ(insert["status"], 0) << insert.dump();
  EXPECT_EQ(code, 0);
  There([&] { EXPECT_EQ(control_->Long(L"DepositAmount"), 1000); });
}

// The holder pumps in a delay; inside it, the holder releases the claim, and the other instance's
// waiting ClaimDevice gets it while the holder's call is still in its delay.
TEST_P(SimPump, AnotherInstancesClaimWaitsWhileTheHolderPumpsAndGetsTheReleaseMadeInIt) {
  StaThread other_thread;
  std::unique_ptr<Control> other;
  There([this] { control_->OpenAsThePluginDoes(); });
  other_thread.Run([&] {
    other = ControlFromClassObject();
    ASSERT_EQ(other->Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 0);
  });
  HANDLE claimed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<long> other_code{-1};
  other_thread.Post([&] {
    other_code = other->Call(L"ClaimDevice", std::move(DispArgs().Long(20000)));
    ::SetEvent(claimed);
  });
  // Its ClaimDevice is counted once it is past its argument checks, then it waits.
  ASSERT_TRUE(PumpUntil([] { return Sim("calls")["calls"].value("ClaimDevice", 0) >= 2; }));
  ASSERT_EQ(Sim("delay CheckHealth 1000")["status"], 0);
  long release_code = -1;
  bool claimed_inside = false;
  long code = -1;
  There([&] {
    tasks_->Post([&] {
      release_code = control_->Call(L"ReleaseDevice");
      claimed_inside = ::WaitForSingleObject(claimed, 10000) == WAIT_OBJECT_0;
    });
    code = control_->Call(L"CheckHealth", std::move(DispArgs().Long(1)));
  });
  EXPECT_EQ(release_code, 0);
  EXPECT_TRUE(claimed_inside) << "the other instance did not get the claim during the delay";
  EXPECT_EQ(other_code.load(), 0);
  EXPECT_EQ(code, 102) << "after its delay, CheckHealth finds the claim another instance's";
  ::WaitForSingleObject(claimed, 10000);
  other_thread.Run([&] { other.reset(); });
  ::CloseHandle(claimed);
}

// A ClaimDevice waiting forever for the holder pumps: the message that makes the holder release
// is dispatched by that wait itself.
TEST_P(SimPump, AWaitingClaimDispatchesTheMessageThatMakesTheHolderRelease) {
  torvane_test::Watchdog watchdog("a ClaimDevice waiting with pump on", 60);
  StaThread holder_thread;
  std::unique_ptr<Control> holder;
  holder_thread.Run([&] {
    holder = ControlFromClassObject();
    holder->OpenAsThePluginDoes();
  });
  long code = -1;
  bool dispatched = false;
  There([&] {
    ASSERT_EQ(control_->Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 0);
    tasks_->Post([&] {
      dispatched = true;
      holder_thread.Post([&] { holder->Call(L"ReleaseDevice"); });
    });
    code = control_->Call(L"ClaimDevice", std::move(DispArgs().Long(-1)));
  });
  EXPECT_TRUE(dispatched);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Sim("state")["claimed"], true);
  holder_thread.Run([&] { holder.reset(); });
}

// A WM_QUIT taken by a wait ends it early and is posted again with its exit code; the call then
// finishes as after its wait.
TEST_P(SimPump, AQuitEndsTheWaitEarlyAndIsPostedAgain) {
  torvane_test::Watchdog watchdog("a wait with a WM_QUIT", 50);
  StaThread holder_thread;
  std::unique_ptr<Control> holder;
  holder_thread.Run([&] {
    holder = ControlFromClassObject();
    holder->OpenAsThePluginDoes();
  });
  ASSERT_EQ(Sim("delay CheckHealth 60000")["status"], 0);
  long delayed = -1;
  long claim = -1;
  WPARAM first_quit = 0;
  WPARAM second_quit = 0;
  bool first_posted_again = false;
  bool second_posted_again = false;
  There([&] {
    ASSERT_EQ(control_->Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 0);
    MSG message;
    ::PostQuitMessage(7);
    // No claim: CheckHealth answers its state error after the delay that the quit ended.
    delayed = control_->Call(L"CheckHealth", std::move(DispArgs().Long(1)));
    first_posted_again = ::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    first_quit = message.wParam;
    ::PostQuitMessage(9);
    // A wait without end for the claim another thread holds: it ends, and answers the time-out.
    claim = control_->Call(L"ClaimDevice", std::move(DispArgs().Long(-1)));
    second_posted_again = ::PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
    second_quit = message.wParam;
  });
  EXPECT_EQ(delayed, 102);
  EXPECT_TRUE(first_posted_again);
  EXPECT_EQ(first_quit, 7u);
  EXPECT_EQ(claim, 112);
  EXPECT_TRUE(second_posted_again);
  EXPECT_EQ(second_quit, 9u);
  holder_thread.Run([&] { holder.reset(); });
}

// The last reference to an instance released by a message dispatched inside one of its own calls:
// the call finishes, and the instance goes after it (its sink let go); another instance released
// there goes at once.
TEST_P(SimPump, TheLastReferenceReleasedInsideTheInstancesOwnCallGoesAfterIt) {
  RecordingSink* sink = new RecordingSink();
  IDispatch* instance = nullptr;
  IDispatch* another = nullptr;
  There([&] {
    IClassFactory* factory = SimClassFactory();
    ASSERT_EQ(factory->CreateInstance(nullptr, kControlIid, reinterpret_cast<void**>(&instance)),
              S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, kControlIid, reinterpret_cast<void**>(&another)),
              S_OK);
    factory->Release();
    ASSERT_NE(Advise(instance, sink), 0u);
  });
  ASSERT_EQ(sink->refs(), 2u);
  ASSERT_EQ(Sim("delay CheckHealth 200")["status"], 0);
  fake::Outcome outcome;
  ULONG sink_refs_inside = 0;
  There([&] {
    tasks_->Post([&] {
      another->Release();
      instance->Release();
      sink_refs_inside = sink->refs();
    });
    outcome = fake::CallMethod(instance, L"CheckHealth", DispArgs().Long(1));
  });
  EXPECT_EQ(outcome.hr, S_OK);
  ASSERT_EQ(outcome.result.vt(), VT_I4);
  EXPECT_EQ(V_I4(outcome.result.get()), 101) << "a closed control's answer";
  EXPECT_EQ(sink_refs_inside, 2u) << "freed while its call was running";
  EXPECT_EQ(sink->refs(), 1u) << "not freed after its call";
  sink->Release();
}

INSTANTIATE_TEST_SUITE_P(OnEitherThread, SimPump, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? std::string("OnAThreadOfItsOwn")
                                              : std::string("OnTheTestsThread");
                         });

}  // namespace
}  // namespace sim_test
