// The control state of the device's instances: the result codes of every member in each state,
// opening, the exclusive claim shared by the instances, and what a closed control answers.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "device_fixture.h"

namespace cash_changer_sim {
namespace {

// Takes instances of one Device through closed, open, claimed and enabled and checks the code that
// each call gives on the way. The states build on each other: BringTo runs Open, ClaimDevice and
// the enabling Put in that order and stops at the state asked for, and a StateCase holds one
// expected code for each of the four. The claim tests add a second instance to show what is shared
// and what is not: the claim belongs to the device, while being open, ResultCode and the event
// queue belong to each instance.
enum class State { kClosed, kOpen, kClaimed, kEnabled };

// Expects a closed instance, since Open on an open one is refused. The ASSERT macros need a
// function that returns void, and a failing one leaves only this function: the test that called it
// runs on.
void BringTo(Instance& instance, State state) {
  Device& device = instance.device();
  if (state == State::kClosed) return;
  ASSERT_EQ(device.Open(instance.id(), "CashChanger"), kSuccess);
  if (state == State::kOpen) return;
  ASSERT_EQ(device.ClaimDevice(instance.id(), 0), kSuccess);
  if (state == State::kClaimed) return;
  device.Put(instance.id(), Member::kDeviceEnabled, true);
  ASSERT_EQ(instance.Long(Member::kResultCode), kSuccess);
}

// The codes stand in the order in which the states are reached. In the rows below, 101 fills the
// closed column, 103 stands where the claim is missing, 105 where only enabling is missing, and
// 106 where the call is refused as illegal.
struct StateCase {
  const char* member;
  std::function<long(Device&, InstanceId)> call;
  long closed, open, claimed, enabled;
};

// Makes a Put look like a method that returns its code. The read must follow at once, because
// another call on the instance would replace ResultCode.
long PutAndRead(Device& device, InstanceId id, Member member, const PropertyValue& value) {
  device.Put(id, member, value);
  return std::get<long>(device.Get(id, Member::kResultCode));
}

TEST(DeviceState, EveryMemberAnswersTheStateErrorOfItsState) {
  // For DirectIO the command number decides which state is needed: 10 works once claimed, 9 only
  // when enabled, and 99 is refused with 106 even without the claim, so an unknown command is
  // judged before the claim. FixDeposit, EndDeposit and PauseDeposit end in 106 when enabled
  // because no deposit was begun.
  const StateCase cases[] = {
      {"Close", [](Device& d, InstanceId id) { return d.Close(id); }, 101, 0, 0, 0},
      {"ClaimDevice", [](Device& d, InstanceId id) { return d.ClaimDevice(id, 0); }, 101, 0, 0, 0},
      {"ReleaseDevice", [](Device& d, InstanceId id) { return d.ReleaseDevice(id); }, 101, 106, 0,
       0},
      {"CheckHealth", [](Device& d, InstanceId id) { return d.CheckHealth(id, 1); }, 101, 103, 105,
       0},
      {"ClearInput", [](Device& d, InstanceId id) { return d.ClearInput(id); }, 101, 103, 0, 0},
      {"DirectIO 10", [](Device& d, InstanceId id) { return d.DirectIO(id, 10, 0, "").code; }, 101,
       103, 0, 0},
      {"DirectIO 9", [](Device& d, InstanceId id) { return d.DirectIO(id, 9, 1, "").code; }, 101,
       103, 105, 0},
      {"DirectIO 99", [](Device& d, InstanceId id) { return d.DirectIO(id, 99, 0, "").code; }, 101,
       106, 106, 106},
      {"ReadCashCounts", [](Device& d, InstanceId id) { return d.ReadCashCounts(id).code; }, 101,
       103, 105, 0},
      {"DispenseCash", [](Device& d, InstanceId id) { return d.DispenseCash(id, "1:1"); }, 101, 103,
       105, 0},
      {"DispenseChange", [](Device& d, InstanceId id) { return d.DispenseChange(id, 1); }, 101, 103,
       105, 0},
      {"BeginDeposit", [](Device& d, InstanceId id) { return d.BeginDeposit(id); }, 101, 103, 105,
       0},
      {"FixDeposit", [](Device& d, InstanceId id) { return d.FixDeposit(id); }, 101, 103, 105, 106},
      {"EndDeposit", [](Device& d, InstanceId id) { return d.EndDeposit(id, 1); }, 101, 103, 105,
       106},
      {"PauseDeposit", [](Device& d, InstanceId id) { return d.PauseDeposit(id, 11); }, 101, 103,
       105, 106},
      {"AdjustCashCounts", [](Device& d, InstanceId id) { return d.AdjustCashCounts(id, "1:10"); },
       101, 103, 105, 0},
      {"DeviceEnabled = true",
       [](Device& d, InstanceId id) { return PutAndRead(d, id, Member::kDeviceEnabled, true); }, 101,
       103, 0, 0},
      {"DataEventEnabled = true",
       [](Device& d, InstanceId id) { return PutAndRead(d, id, Member::kDataEventEnabled, true); },
       101, 0, 0, 0},
      {"CurrentExit = 2",
       [](Device& d, InstanceId id) { return PutAndRead(d, id, Member::kCurrentExit, 2L); }, 101,
       106, 106, 106},
      {"CurrencyCode = USD",
       [](Device& d, InstanceId id) {
         // The std::string is spelled out because a bare literal is a pointer, and a pointer can
         // convert to bool as well as to a string.
         return PutAndRead(d, id, Member::kCurrencyCode, std::string("USD"));
       },
       101, 106, 106, 106},
      {"AsyncMode = true",
       [](Device& d, InstanceId id) { return PutAndRead(d, id, Member::kAsyncMode, true); }, 101,
       106, 106, 106},
  };
  const State states[] = {State::kClosed, State::kOpen, State::kClaimed, State::kEnabled};
  for (const StateCase& c : cases) {
    // The index s picks from this array and from states alike, so both must keep the same order.
    const long expected[] = {c.closed, c.open, c.claimed, c.enabled};
    for (size_t s = 0; s < 4; ++s) {
      SCOPED_TRACE(std::string(c.member) + " in state " + std::to_string(s));
      // A new device for each of the 21 times 4 combinations: calls such as Close or ReleaseDevice
      // change the state that the next one would start from.
      Device device;
      Instance instance(device);
      BringTo(instance, states[s]);
      const long code = c.call(device, instance.id());
      EXPECT_EQ(code, expected[s]);
      // The method's result is also its ResultCode (a closed control reads E_CLOSED).
      const bool open = instance.Long(Member::kState) != kStateClosed;
      // Close is the case that needs the distinction: from an open instance it returns 0 but
      // leaves the control closed, so ResultCode then reads kClosed and not 0. That is why State
      // is read after the call.
      EXPECT_EQ(instance.Long(Member::kResultCode), open ? expected[s] : kClosed);
    }
  }
}

TEST(DeviceState, OpeningTwiceOrAnUnknownNameFailsAsARealControlDoes) {
  Device device;
  Instance instance(device);
  EXPECT_EQ(device.Open(instance.id(), "NoSuchDevice"), kNoExist);
  // OpenResult gives the reason in more detail than the return value does: kOpenBadName here,
  // kOpenAlreadyOpen for the second Open below, each beside a more general code.
  EXPECT_EQ(instance.Long(Member::kOpenResult), kOpenBadName);
  EXPECT_EQ(device.Open(instance.id(), ""), kNoExist);
  // A registry key name can have at most 255 characters, so 300 cannot name a device. It must fail
  // like any unknown name.
  EXPECT_EQ(device.Open(instance.id(), std::string(300, 'C')), kNoExist);
  EXPECT_EQ(instance.Long(Member::kState), kStateClosed);
  // The logical name is a registry key name: its case does not matter.
  EXPECT_EQ(device.Open(instance.id(), "cashchanger"), kSuccess);
  EXPECT_EQ(instance.Long(Member::kOpenResult), kSuccess);
  EXPECT_EQ(instance.Long(Member::kState), kStateIdle);
  EXPECT_EQ(device.Open(instance.id(), "CashChanger"), kIllegal);
  EXPECT_EQ(instance.Long(Member::kOpenResult), kOpenAlreadyOpen);
  // This also shows that the refused second Open left the instance open: a closed control would
  // read kClosed here.
  EXPECT_EQ(instance.Long(Member::kResultCode), kIllegal);
}

TEST(DeviceState, AClosedControlAnswersItsClosedValues) {
  Device device;
  Instance instance(device);
  EXPECT_EQ(instance.Long(Member::kResultCode), kClosed);
  EXPECT_EQ(instance.Long(Member::kState), kStateClosed);
  EXPECT_FALSE(instance.Bool(Member::kClaimed));
  // Closed, a text property reads this marker, whereas numbers read 0 and flags false. The same
  // property is read again after Open to show the difference.
  EXPECT_EQ(instance.Text(Member::kCurrencyCashList), "[Error]");
  EXPECT_EQ(instance.Long(Member::kDepositAmount), 0);
  // What the control itself is, it tells closed or not.
  EXPECT_EQ(instance.Long(Member::kControlObjectVersion), kVersion);
  // Open alone is enough for the values below; neither the claim nor enabling is needed to read
  // them.
  ASSERT_EQ(device.Open(instance.id(), "CashChanger"), kSuccess);
  EXPECT_EQ(instance.Text(Member::kCurrencyCashList), "1,5,10,50,100,500;1000,2000,5000,10000");
  EXPECT_EQ(instance.Text(Member::kCurrencyCode), "JPY");
  EXPECT_EQ(instance.Long(Member::kDepositStatus), kDepositEnd);
  EXPECT_TRUE(instance.Bool(Member::kCapDeposit));
  EXPECT_TRUE(instance.Bool(Member::kCapRepayDeposit));
  EXPECT_TRUE(instance.Bool(Member::kCapPauseDeposit));
  EXPECT_EQ(instance.Long(Member::kDeviceExits), 1);
  EXPECT_EQ(instance.Long(Member::kCurrentExit), 1);
}

TEST(DeviceState, TheExtendedCodeGoesBackToZeroWithTheNextCall) {
  Device device;
  Instance instance(device);
  instance.Enable();
  // Asks for more than the device can pay, so that the extended code is not 0 and there is
  // something for the next call to clear.
  EXPECT_EQ(device.DispenseChange(instance.id(), 1000000), kExtended);
  EXPECT_EQ(instance.Long(Member::kResultCodeExtended), kOverDispense);
  // The negative amount is refused with a plain kIllegal, which has no extended reason. The
  // kOverDispense of the call before must not show through.
  EXPECT_EQ(device.DispenseChange(instance.id(), -5), kIllegal);
  EXPECT_EQ(instance.Long(Member::kResultCode), kIllegal);
  EXPECT_EQ(instance.Long(Member::kResultCodeExtended), 0);
}

TEST(DeviceClaim, IsExclusiveAcrossTheInstancesOfTheDevice) {
  Device device;
  Instance first(device);
  Instance second(device);
  ASSERT_EQ(device.Open(first.id(), "CashChanger"), kSuccess);
  ASSERT_EQ(device.Open(second.id(), "CashChanger"), kSuccess);
  ASSERT_EQ(device.ClaimDevice(first.id(), 0), kSuccess);
  EXPECT_EQ(device.ClaimDevice(first.id(), 0), kSuccess);  // claiming again is no error
  EXPECT_EQ(device.ClaimDevice(second.id(), 0), kTimeout);
  // The wait blocks the only thread that could release the claim, so a limited wait can end only
  // in kTimeout, just as the 0 above, which does not wait.
  EXPECT_EQ(device.ClaimDevice(second.id(), 30), kTimeout);
  EXPECT_EQ(second.Long(Member::kResultCode), kTimeout);
  EXPECT_TRUE(first.Bool(Member::kClaimed));
  EXPECT_FALSE(second.Bool(Member::kClaimed));
  // A negative time is not valid in general: -1 is the one that waits without limit, as the next
  // test uses it, and -2 is refused.
  EXPECT_EQ(device.ClaimDevice(second.id(), -2), kIllegal);
  // The one that does not hold the claim cannot release it, nor enable the device: another
  // instance holds it.
  EXPECT_EQ(device.ReleaseDevice(second.id()), kIllegal);
  device.Put(second.id(), Member::kDeviceEnabled, true);
  EXPECT_EQ(second.Long(Member::kResultCode), kClaimed);
  EXPECT_EQ(device.ReleaseDevice(first.id()), kSuccess);
  EXPECT_EQ(device.ClaimDevice(second.id(), 0), kSuccess);
  // The device's state follows the new holder. It is claimed and not enabled, since the second
  // instance's attempt to enable was refused.
  EXPECT_EQ(device.State().state, "claimed");
}

TEST(DeviceClaim, AWaitingClaimSucceedsWhenTheHolderReleases) {
  Device device;
  Instance holder(device);
  Instance waiter(device);
  ASSERT_EQ(device.Open(holder.id(), "CashChanger"), kSuccess);
  ASSERT_EQ(device.Open(waiter.id(), "CashChanger"), kSuccess);
  ASSERT_EQ(device.ClaimDevice(holder.id(), 0), kSuccess);
  std::atomic<bool> released{false};
  std::atomic<bool> claimed_before_release{false};
  // A plain long is enough: the claimer thread writes it and this thread reads it only after join,
  // which puts the write before the read.
  long code = -1;
  std::thread claimer([&] {
    // Waits without limit, so it can return only through the release. If the release did not wake
    // it, the join below would never return.
    code = device.ClaimDevice(waiter.id(), -1);
    claimed_before_release = !released.load();
  });
  // Gives the claimer time to begin waiting. The result does not depend on it: a claimer that
  // starts late finds the claim free and succeeds as well.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // Set before the release and not after it. Otherwise a claimer woken at once could still read
  // false and be reported as having claimed too early.
  released = true;
  ASSERT_EQ(device.ReleaseDevice(holder.id()), kSuccess);
  claimer.join();
  EXPECT_EQ(code, kSuccess);
  EXPECT_FALSE(claimed_before_release.load());
  EXPECT_TRUE(waiter.Bool(Member::kClaimed));
}

TEST(DeviceClaim, ClosingOrDetachingTheHolderReleasesTheClaim) {
  Device device;
  Instance waiter(device);
  ASSERT_EQ(device.Open(waiter.id(), "CashChanger"), kSuccess);
  {
    // The inner scope ends this instance's life while it holds the claim, which is the detaching
    // part of the test.
    Instance holder(device);
    ASSERT_EQ(device.Open(holder.id(), "CashChanger"), kSuccess);
    ASSERT_EQ(device.ClaimDevice(holder.id(), 0), kSuccess);
    ASSERT_EQ(device.Close(holder.id()), kSuccess);
    // Close gives the claim up by itself, with no ReleaseDevice before it.
    EXPECT_FALSE(device.State().claimed);
    // The same instance opens and claims again, so that there is a claim to give up when the scope
    // ends. Without this the last check would only repeat the Close case.
    ASSERT_EQ(device.Open(holder.id(), "CashChanger"), kSuccess);
    ASSERT_EQ(device.ClaimDevice(holder.id(), 0), kSuccess);
  }
  EXPECT_EQ(device.ClaimDevice(waiter.id(), 0), kSuccess);
}

TEST(DeviceClaim, TheDevicesEventsGoToTheHolderOnly) {
  Device device;
  Instance holder(device);
  Instance other(device);
  holder.Enable();
  ASSERT_EQ(device.Open(other.id(), "CashChanger"), kSuccess);
  // The second instance is open and has its data events switched on, and still gets nothing: the
  // claim decides who receives.
  device.Put(other.id(), Member::kDataEventEnabled, true);
  ASSERT_EQ(device.Jam(), "");
  EXPECT_TRUE(other.TakeAll().empty());
  EXPECT_EQ(other.wakes(), 0);
  // Only asks for at least one wake. How many wakes go with one event is not part of the rule.
  EXPECT_GT(holder.wakes(), 0);
  EXPECT_EQ(StatusUpdates(holder.TakeAll()), std::vector<long>({kStatusJam}));
  // Releasing drops what was queued for the holder.
  ASSERT_EQ(device.ClearJam(), "");
  ASSERT_EQ(device.ReleaseDevice(holder.id()), kSuccess);
  EXPECT_TRUE(holder.TakeAll().empty());
}

}  // namespace
}  // namespace cash_changer_sim
