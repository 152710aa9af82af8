// Control instances on apartment threads of their own, as a plugin's device thread makes them,
// while the test's thread and others make requests: whatever a request causes on an instance
// (its events, a change under its calls) happens on the instance's own thread; a request to a
// thread busy in a long call is answered, bounded, as not carried out; two instances on two
// threads and a third thread's requests keep the money right; an instance released on another
// thread lets go of everything. With and without `pump on`.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "sim_com_support.h"
#include "sta_thread.h"

namespace sim_test {
namespace {

using fake::DispArgs;
using ::testing::ElementsAre;

constexpr DISPID kData = 1;
constexpr DISPID kStatusUpdate = 5;

// An instance made on an apartment thread of its own, called there; its sink (advised there)
// reads DepositAmount in each DataEvent and takes the next, as the plugin does.
class InstanceOnItsThread {
 public:
  InstanceOnItsThread() {
    thread_.Run([this] {
      control_ = ControlFromClassObject();
      ASSERT_NE(control_, nullptr);
      sink_ = new RecordingSink();
      sink_->on_event = [this](const SeenEvent& event) {
        if (event.id != kData) return;
        amounts_.push_back(control_->Long(L"DepositAmount"));
        control_->PutBool(L"DataEventEnabled", true);
      };
      cookie_ = Advise(control_->get(), sink_);
    });
  }
  ~InstanceOnItsThread() {
    thread_.Run([this] {
      if (control_ != nullptr && cookie_ != 0) Unadvise(control_->get(), cookie_);
      control_.reset();
    });
    sink_->Release();
  }

  StaThread& thread() { return thread_; }
  Control& control() { return *control_; }
  RecordingSink& sink() { return *sink_; }
  // Read on its thread.
  std::vector<long> amounts() {
    std::vector<long> copy;
    thread_.Run([&] { copy = amounts_; });
    return copy;
  }
  void Do(const std::function<void(Control&)>& task) {
    thread_.Run([&] { task(*control_); });
  }

 private:
  StaThread thread_;
  std::unique_ptr<Control> control_;
  RecordingSink* sink_ = nullptr;
  DWORD cookie_ = 0;
  std::vector<long> amounts_;
};

class SimThreads : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ASSERT_EQ(Sim(GetParam() ? "pump on" : "pump off")["status"], 0); }
  bool pumping() const { return GetParam(); }

  ScopedActivation activation_;
};

TEST_P(SimThreads, AnInstancesEventsComeOnItsOwnThreadWhicheverThreadAsks) {
  InstanceOnItsThread till;
  till.Do([](Control& control) {
    control.OpenAsThePluginDoes();
    ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  });
  ASSERT_EQ(Sim("insert 1000:2,500:1")["status"], 0);
  ASSERT_TRUE(till.sink().WaitFor(3));
  EXPECT_EQ(till.amounts(), std::vector<long>({1000, 2000, 2500}));
  nlohmann::json jam;
  std::thread requester([&] { jam = Sim("jam"); });
  requester.join();
  EXPECT_EQ(jam["status"], 0);
  ASSERT_TRUE(till.sink().WaitFor(4));
  const std::vector<SeenEvent> events = till.sink().Events();
  EXPECT_THAT(Numbers(events, kStatusUpdate), ElementsAre(31));
  for (const SeenEvent& event : events) EXPECT_EQ(event.thread, till.thread().id());
  EXPECT_NE(till.thread().id(), ::GetCurrentThreadId());
}

// A request from another thread reaches the instance between its calls: while a call blocks in
// its delay, the request waits for it to return; with `pump on` the call's own wait carries the
// request out, on the instance's thread, before the member runs.
TEST_P(SimThreads, ARequestFromAnotherThreadTakesItsTurnOnTheInstancesThread) {
  InstanceOnItsThread till;
  till.Do([](Control& control) { control.OpenAsThePluginDoes(); });
  // Without pumping the request waits for the call, within the 5 s a request is waited for; with
  // pumping it comes in during the delay, which is long enough for a busy machine to post it.
  ASSERT_EQ(Sim(pumping() ? "delay DispenseCash 6000" : "delay DispenseCash 2500")["status"], 0);
  HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> returned{false};
  std::atomic<long> code{-1};
  till.thread().Post([&] {
    ::SetEvent(entered);
    code = till.control().Call(L"DispenseCash", std::move(DispArgs().Bstr(L";10000:1")));
    returned = true;
  });
  ASSERT_EQ(::WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
  const nlohmann::json answer = Sim("stock 10000:0");
  const bool answered_after_the_call = returned.load();
  EXPECT_EQ(answer["status"], 0) << answer.dump();
  till.Do([](Control&) {});  // the call has ended
  if (pumping()) {
    EXPECT_FALSE(answered_after_the_call) << "carried out inside the call's wait";
    EXPECT_EQ(code.load(), 114) << "the stock was emptied before the member ran";
  } else {
    EXPECT_TRUE(answered_after_the_call) << "carried out while the instance's call ran";
    EXPECT_EQ(code.load(), 0);
  }
  EXPECT_EQ(ValueOf(Sim("state")["stock"]), 112250 - 30000);
  ::CloseHandle(entered);
}

TEST(SimThreadsBusy, ARequestToAThreadBusyInALongCallIsUnansweredAndNeverCarriedOutLater) {
  ScopedActivation activation;
  InstanceOnItsThread till;
  till.Do([](Control& control) {
    control.OpenAsThePluginDoes();
    ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  });
  ASSERT_EQ(Sim("delay CheckHealth 7000")["status"], 0);
  HANDLE entered = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  till.thread().Post([&] {
    ::SetEvent(entered);
    till.control().Call(L"CheckHealth", std::move(DispArgs().Long(1)));
  });
  ASSERT_EQ(::WaitForSingleObject(entered, 10000), WAIT_OBJECT_0);
  const nlohmann::json refusal = Sim("insert 1000:1");
  EXPECT_EQ(refusal["status"], 1);
  EXPECT_EQ(refusal.value("unanswered", false), true) << refusal.dump();
  EXPECT_EQ(refusal.value("sim", ""), "insert");
  till.Do([](Control&) { PumpWaiting(); });  // the call ended, its posted request handled
  EXPECT_EQ(ValueOf(Sim("state")["escrow"]), 0) << "carried out after it was refused";
  ::CloseHandle(entered);
}

// Two engines' instances on two threads, taking turns with the claim, paying out and taking
// deposits, while a third thread inserts cash and takes it from the exit: nothing is lost or made,
// and every event of an instance comes on its own thread.
TEST_P(SimThreads, TwoInstancesOnTwoThreadsAndARequesterKeepTheMoneyRight) {
  InstanceOnItsThread first;
  InstanceOnItsThread second;
  for (InstanceOnItsThread* till : {&first, &second}) {
    till->Do([](Control& control) {
      ASSERT_EQ(control.Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 0);
    });
  }
  const long long start = MoneyHeld();
  constexpr int kRounds = 25;
  std::atomic<bool> tills_done{false};
  std::atomic<int> claim_failures{0};
  const auto rounds = [&](InstanceOnItsThread& till, unsigned seed) {
    return [&till, &claim_failures, seed] {
      std::mt19937 random(seed);
      Control& control = till.control();
      for (int round = 0; round < kRounds; ++round) {
        if (control.Call(L"ClaimDevice", std::move(DispArgs().Long(20000))) != 0) {
          ++claim_failures;
          continue;
        }
        control.PutBool(L"DeviceEnabled", true);
        control.PutBool(L"DataEventEnabled", true);
        control.Call(L"DispenseChange", std::move(DispArgs().Long(1 + random() % 3000)));
        control.Call(L"BeginDeposit");
        for (int pump = 0; pump < 5; ++pump) {
          PumpWaiting();
          ::Sleep(2);
        }
        control.Call(L"FixDeposit");
        control.Call(L"EndDeposit", std::move(DispArgs().Long(random() % 2 == 0 ? 1 : 3)));
        control.PutBool(L"DeviceEnabled", false);
        control.Call(L"ReleaseDevice");
        PumpWaiting();
      }
    };
  };
  HANDLE done[2] = {::CreateEventW(nullptr, TRUE, FALSE, nullptr),
                    ::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  first.thread().Post([task = rounds(first, 1), &done] {
    task();
    ::SetEvent(done[0]);
  });
  second.thread().Post([task = rounds(second, 2), &done] {
    task();
    ::SetEvent(done[1]);
  });
  long long inserted = 0;
  long long taken = 0;
  int unanswered = 0;
  std::thread requester([&] {
    while (!tills_done) {
      const nlohmann::json insert = Sim("insert 100:1");
      if (insert["status"] == 0) inserted += 100;
      if (insert.value("unanswered", false)) ++unanswered;
      const nlohmann::json take = Sim("take");
      if (take["status"] == 0) taken += ValueOf(take["taken"]);
      if (take.value("unanswered", false)) ++unanswered;
    }
  });
  EXPECT_EQ(::WaitForMultipleObjects(2, done, TRUE, 120000), WAIT_OBJECT_0);
  tills_done = true;
  requester.join();
  EXPECT_EQ(claim_failures.load(), 0);
  EXPECT_EQ(MoneyHeld(), start + inserted - taken);
  EXPECT_GT(inserted, 0) << "no cash was ever inserted during a deposit";
  for (InstanceOnItsThread* till : {&first, &second}) {
    for (const SeenEvent& event : till->sink().Events()) {
      ASSERT_EQ(event.thread, till->thread().id());
    }
  }
  RecordProperty("unanswered", unanswered);
  ::CloseHandle(done[0]);
  ::CloseHandle(done[1]);
}

// The last reference of an instance released on another thread than its own: its sinks are let
// go, its thread goes on, and requests go where the device's requests go then.
TEST_P(SimThreads, AnInstanceReleasedOnAnotherThreadLetsItsSinksGo) {
  StaThread own;
  IDispatch* instance = nullptr;
  RecordingSink* sink = new RecordingSink();
  own.Run([&] {
    IClassFactory* factory = SimClassFactory();
    ASSERT_EQ(factory->CreateInstance(nullptr, kControlIid, reinterpret_cast<void**>(&instance)),
              S_OK);
    factory->Release();
    ASSERT_NE(Advise(instance, sink), 0u);
    ASSERT_EQ(V_I4(fake::CallMethod(instance, L"Open", DispArgs().Bstr(L"CashChanger"))
                       .result.get()),
              0);
    ASSERT_EQ(V_I4(fake::CallMethod(instance, L"ClaimDevice", DispArgs().Long(0)).result.get()),
              0);
    fake::PutBool(instance, L"DeviceEnabled", VARIANT_TRUE);
  });
  ASSERT_EQ(Sim("burst for 60000")["status"], 0);
  ASSERT_TRUE(sink->WaitFor(10));
  instance->Release();  // here, not on its thread
  EXPECT_EQ(Sim("state")["claimed"], false) << "its claim went with it";
  EXPECT_EQ(Sim("burst")["running"], false);
  own.Run([] { PumpWaiting(); });  // an event it was firing has returned
  EXPECT_EQ(sink->refs(), 1u);
  own.Run([&] {
    std::unique_ptr<Control> again = ControlFromClassObject();
    again->OpenAsThePluginDoes();
    EXPECT_EQ(again->Call(L"DispenseChange", std::move(DispArgs().Long(100))), 0);
  });
  sink->Release();
}

// What the simulator is in its answers and events stays so with the instance on a thread of its
// own: a deposit without real-time data, a pause, ClearInput, a text not valid for the exit, a
// claim another instance holds, the greedy change-maker.
TEST_P(SimThreads, TheConformingControlIsTheSameOnAThreadOfItsOwn) {
  ASSERT_EQ(Sim("realtime off")["status"], 0);
  InstanceOnItsThread till;
  till.Do([](Control& control) {
    control.OpenAsThePluginDoes();
    ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  });
  ASSERT_EQ(Sim("insert 1000:2")["status"], 0);
  ASSERT_TRUE(till.sink().WaitFor(2));
  EXPECT_EQ(till.amounts(), std::vector<long>({0, 0}));
  Control here;
  ASSERT_EQ(here.Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 0);
  EXPECT_EQ(here.Call(L"BeginDeposit"), 102) << "the other thread's instance holds the claim";
  till.Do([](Control& control) {
    control.PutBool(L"FreezeEvents", true);
    EXPECT_EQ(control.Long(L"DepositAmount"), 0);
  });
  ASSERT_EQ(Sim("insert 500:1,100:1")["status"], 0);
  till.Do([](Control& control) {
    EXPECT_EQ(control.Call(L"PauseDeposit", std::move(DispArgs().Long(11))), 0);
    EXPECT_EQ(control.Long(L"DepositAmount"), 2600);
    EXPECT_EQ(control.Call(L"PauseDeposit", std::move(DispArgs().Long(12))), 0);
    EXPECT_EQ(control.Call(L"ClearInput"), 0);
    EXPECT_EQ(control.Long(L"DataCount"), 0);
    EXPECT_EQ(control.Call(L"FixDeposit"), 0);
    EXPECT_EQ(control.Call(L"EndDeposit", std::move(DispArgs().Long(2))), 0);
    EXPECT_EQ(control.Call(L"DispenseCash", std::move(DispArgs().Bstr(L"1000:1"))), 106);
  });
  ASSERT_EQ(Sim("stock 1:0,5:0,10:0,50:0,100:0,500:0,1000:0,2000:3,5000:1,10000:0")["status"], 0);
  ASSERT_EQ(Sim("change greedy")["status"], 0);
  till.Do([](Control& control) {
    EXPECT_EQ(control.Call(L"DispenseChange", std::move(DispArgs().Long(6000))), 114);
    EXPECT_EQ(control.Long(L"ResultCodeExtended"), 201);
  });
}

INSTANTIATE_TEST_SUITE_P(PumpingOrNot, SimThreads, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? std::string("PumpOn") : std::string("PumpOff");
                         });

}  // namespace
}  // namespace sim_test
