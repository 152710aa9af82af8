// Two control instances in one process: one simulated device, its money and its claim shared,
// its events for the holder of the claim; and the DLL's unloading while instances live.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "sim_com_support.h"

namespace sim_test {
namespace {

using fake::DispArgs;
using ::testing::ElementsAre;

// Money and claim belong to the device, so the second instance is refused while the first holds
// the claim, then finds the stock the first one left; at the end the roles are swapped.
TEST(SimSharing, TwoInstancesShareTheMoneyAndAnExclusiveClaim) {
  ScopedActivation activation;
  Control first;
  Control second;
  first.OpenAsThePluginDoes();
  ASSERT_EQ(first.Call(L"DispenseChange", std::move(DispArgs().Long(10000))), 0);
  ASSERT_EQ(second.Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 0);
  // The refusal is the same 112 after a wait of 50 as with no wait at all below, and ResultCode
  // repeats what the method returned.
  EXPECT_EQ(second.Call(L"ClaimDevice", std::move(DispArgs().Long(50))), 112);
  EXPECT_EQ(second.Long(L"ResultCode"), 112);
  EXPECT_EQ(second.Call(L"ClaimDevice", std::move(DispArgs().Long(0))), 112);
  EXPECT_FALSE(second.Bool(L"Claimed"));
  // Another instance holds the claim.
  EXPECT_EQ(second.Call(L"DispenseChange", std::move(DispArgs().Long(100))), 102);
  // The refused calls of the second instance have not disturbed the device that the first one
  // enabled.
  EXPECT_EQ(Sim("state")["state"], "enabled");

  ASSERT_EQ(first.Call(L"ReleaseDevice"), 0);
  ASSERT_EQ(second.Call(L"ClaimDevice", std::move(DispArgs().Long(50))), 0);
  second.PutBool(L"DeviceEnabled", true);
  std::wstring counts;
  ASSERT_EQ(second.ReadCashCounts(&counts), 0);
  // 17250 before the semicolon and 85000 after it make 102250, which is 10000 less than before the
  // first instance's payout.
  EXPECT_EQ(counts, L"1:50,5:40,10:50,50:30,100:50,500:20;1000:30,2000:5,5000:5,10000:2")
      << "the stock the first one paid from";
  // Having released the claim, the first instance now gets the 102 that the second got earlier.
  EXPECT_EQ(first.Call(L"DispenseChange", std::move(DispArgs().Long(100))), 102);
}

TEST(SimSharing, TheDevicesEventsGoToTheHolderOfTheClaim) {
  ScopedActivation activation;
  Control first;
  Control second;
  first.OpenAsThePluginDoes();
  ASSERT_EQ(second.Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 0);
  // Set before the second instance has the claim, so it is already open and listening when the jam
  // is reported.
  second.PutBool(L"DataEventEnabled", true);
  RecordingSink* first_sink = new RecordingSink();
  RecordingSink* second_sink = new RecordingSink();
  ASSERT_NE(Advise(first.get(), first_sink), 0u);
  ASSERT_NE(Advise(second.get(), second_sink), 0u);
  ASSERT_EQ(Sim("jam")["status"], 0);
  // The jam must have reached the first sink before the claim changes hands, or the event could
  // find another holder.
  ASSERT_TRUE(PumpUntil([&] { return !first_sink->Events().empty(); }));
  first.PutBool(L"DeviceEnabled", false);
  ASSERT_EQ(first.Call(L"ReleaseDevice"), 0);
  // With a wait of 0 this succeeds only because the release above has already freed the claim.
  ASSERT_EQ(second.Call(L"ClaimDevice", std::move(DispArgs().Long(0))), 0);
  second.PutBool(L"DeviceEnabled", true);
  ASSERT_EQ(Sim("clear")["status"], 0);
  ASSERT_TRUE(PumpUntil([&] { return !second_sink->Events().empty(); }));
  // Exact matches show both halves: the first sink saw 31 and not the later 32, the second saw 32
  // and not the earlier 31.
  EXPECT_THAT(Numbers(first_sink->Events(), 5), ElementsAre(31));
  EXPECT_THAT(Numbers(second_sink->Events(), 5), ElementsAre(32));
  first.Reset();
  second.Reset();
  first_sink->Release();
  second_sink->Release();
}

// The waiting instance lives in another thread's apartment, made by the DLL's own class object.
// Only raw calls there: the assertions stay on this thread.
TEST(SimSharing, AWaitingClaimSucceedsAsSoonAsTheHolderReleases) {
  ScopedActivation activation;
  Control holder;
  holder.OpenAsThePluginDoes();
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
  const auto get_class_object = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"cash_changer_sim.dll"), "DllGetClassObject")));
  ASSERT_NE(get_class_object, nullptr);
  // Manual-reset, and set on two paths: after Open, and at the thread's end, so a failed creation
  // doesn't leave the test waiting; open_code then stays -1 and fails the check.
  HANDLE claiming = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::atomic<bool> released{false};
  std::atomic<long> open_code{-1};
  std::atomic<long> claim_code{-1};
  std::atomic<bool> claimed_after_release{false};
  std::thread waiter([&] {
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IClassFactory* factory = nullptr;
    IDispatch* control = nullptr;
    if (SUCCEEDED(get_class_object(kControlClsid, IID_IClassFactory,
                                   reinterpret_cast<void**>(&factory)))) {
      factory->CreateInstance(nullptr, kControlIid, reinterpret_cast<void**>(&control));
      factory->Release();
    }
    if (control != nullptr) {
      fake::Outcome open = fake::CallMethod(control, L"Open", DispArgs().Bstr(L"CashChanger"));
      open_code = V_I4(open.result.get());
      ::SetEvent(claiming);
      fake::Outcome claim = fake::CallMethod(control, L"ClaimDevice", DispArgs().Long(10000));
      // Read as soon as the claim returns, so it tells whether the holder had begun to let go by
      // then.
      claimed_after_release = released.load();
      claim_code = V_I4(claim.result.get());
      fake::CallMethod(control, L"Close", DispArgs());
      control->Release();
    }
    ::SetEvent(claiming);
    ::CoUninitialize();
  });
  ASSERT_EQ(::WaitForSingleObject(claiming, 10000), WAIT_OBJECT_0);
  ::Sleep(30);
  // Set before ReleaseDevice, because the waiter may get the claim and read the flag before that
  // call returns here. The short sleep only makes it likely that the waiter is already waiting;
  // the checks hold either way.
  released = true;
  EXPECT_EQ(holder.Call(L"ReleaseDevice"), 0);
  // The codes are final, and the event no longer used, only once the thread has ended.
  waiter.join();
  ::CloseHandle(claiming);
  EXPECT_EQ(open_code.load(), 0);
  EXPECT_EQ(claim_code.load(), 0);
  EXPECT_TRUE(claimed_after_release.load());
}

TEST(SimSharing, TheDllStaysLoadedWhileAnInstanceOrTheActivationLives) {
  using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
  const auto can_unload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"cash_changer_sim.dll"), "DllCanUnloadNow")));
  ASSERT_NE(can_unload, nullptr);
  // The DLL is in the process already, but with no activation or instance it may go.
  EXPECT_EQ(can_unload(), S_OK);
  // A plain pointer, so that the instance outlives the activation's scope and is destroyed at a
  // chosen point before the last check.
  Control* control = nullptr;
  {
    ScopedActivation activation(CASH_CHANGER_SIM_WORKER_EVENTS);
    EXPECT_EQ(can_unload(), S_FALSE);
    control = new Control();
    control->OpenAsThePluginDoes();
  }
  EXPECT_EQ(can_unload(), S_FALSE) << "an instance lives on after the deactivation";
  // The instance still answers after the deactivation, not merely keeps the DLL loaded.
  EXPECT_EQ(control->Long(L"DeviceStatus"), 0);
  delete control;
  EXPECT_EQ(can_unload(), S_OK);
}

}  // namespace
}  // namespace sim_test
