// The deposit's data as a conforming control reports it: DepositAmount and DepositCounts in real
// time only when the deposit runs with real-time data (RealTimeDataEnabled, taken at
// BeginDeposit), brought up to date by FixDeposit and by a pause; cash refused while the device is
// not enabled; and ClearInput clearing the input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "method_catalogue.h"

namespace cash_changer_sim {
namespace {

using ::testing::HasSubstr;

constexpr char kNothing[] = "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0";
constexpr char kTwoThousandFiveHundred[] =
    "1:0,5:0,10:0,50:0,100:0,500:1;1000:2,2000:0,5000:0,10000:0";

// What the app reads in each DataEvent of a deposit of 1000, 1000 and 500, handling each one
// (reading the data, then setting DataEventEnabled again) as the plugin does.
struct Reads {
  std::vector<long> amounts;
  std::vector<std::string> counts;
};

Reads InsertThreeItems(Instance& till) {
  Device& device = till.device();
  Reads reads;
  EXPECT_EQ(device.Insert(ItemsOf("1000:2,500:1")), "");
  for (int handled = 0; handled < 3; ++handled) {
    const std::vector<Event> events = till.TakeAll();
    EXPECT_EQ(events.size(), 1u) << "DataEvent " << handled;
    reads.amounts.push_back(till.Long(Member::kDepositAmount));
    reads.counts.push_back(till.Text(Member::kDepositCounts));
    device.Put(till.id(), Member::kDataEventEnabled, true);
  }
  return reads;
}

struct RealTimeCase {
  const char* name;
  bool at_open;                    // the control surface's `realtime`, before Open
  std::optional<bool> put_before;  // RealTimeDataEnabled set before BeginDeposit
  std::optional<bool> put_during;  // set during the deposit: it takes effect at the next one
  bool real_time;                  // the deposit's data follows each item
  bool next_real_time;             // and the next deposit's
};

TEST(RealTimeData, DepositDataFollowsEachItemOnlyWithRealTimeDataAsBeginDepositFoundIt) {
  const RealTimeCase cases[] = {
      {"on from Open, the default", true, {}, {}, true, true},
      {"off from Open", false, {}, {}, false, false},
      {"off from Open, set on before BeginDeposit", false, true, {}, true, true},
      {"on from Open, set off before BeginDeposit", true, false, {}, false, false},
      {"set off during a deposit: that one keeps it, the next has none", true, {}, false, true,
       false},
      {"set on during a deposit: that one stays without, the next has it", false, {}, true, false,
       true},
  };
  for (const RealTimeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    device.SetRealTimeAtOpen(c.at_open);
    Instance till(device);
    till.Enable();
    EXPECT_TRUE(till.Bool(Member::kCapRealTimeData));
    EXPECT_EQ(till.Bool(Member::kRealTimeDataEnabled), c.at_open);
    if (c.put_before) {
      device.Put(till.id(), Member::kRealTimeDataEnabled, *c.put_before);
      EXPECT_EQ(till.Long(Member::kResultCode), kSuccess);
    }
    for (const bool first : {true, false}) {
      ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
      EXPECT_EQ(till.Long(Member::kDepositAmount), 0) << "BeginDeposit zeroes it";
      EXPECT_EQ(till.Text(Member::kDepositCounts), kNothing);
      if (first && c.put_during) {
        device.Put(till.id(), Member::kRealTimeDataEnabled, *c.put_during);
        EXPECT_EQ(till.Bool(Member::kRealTimeDataEnabled), *c.put_during);
      }
      const Reads reads = InsertThreeItems(till);
      if (first ? c.real_time : c.next_real_time) {
        EXPECT_EQ(reads.amounts, std::vector<long>({1000, 2000, 2500}));
        EXPECT_EQ(reads.counts.back(), kTwoThousandFiveHundred);
      } else {
        EXPECT_EQ(reads.amounts, std::vector<long>({0, 0, 0})) << "DataEvents, but no data yet";
        EXPECT_EQ(reads.counts.back(), kNothing);
      }
      ASSERT_EQ(device.FixDeposit(till.id()), kSuccess);
      EXPECT_EQ(till.Long(Member::kDepositAmount), 2500) << "FixDeposit brings it up to date";
      EXPECT_EQ(till.Text(Member::kDepositCounts), kTwoThousandFiveHundred);
      ASSERT_EQ(device.EndDeposit(till.id(), kDepositNoChange), kSuccess);
      EXPECT_EQ(till.Long(Member::kDepositAmount), 2500) << "kept after the deposit";
    }
  }
}

TEST(RealTimeData, IsSetAnyTimeWhileOpenAndOpenGivesTheSurfacesSetting) {
  Device device;
  Instance till(device);
  device.Put(till.id(), Member::kRealTimeDataEnabled, false);
  EXPECT_EQ(till.Long(Member::kResultCode), kClosed);
  EXPECT_FALSE(till.Bool(Member::kRealTimeDataEnabled)) << "a closed control reads false";
  device.SetRealTimeAtOpen(false);
  ASSERT_EQ(device.Open(till.id(), "CashChanger"), kSuccess);
  EXPECT_FALSE(till.Bool(Member::kRealTimeDataEnabled));
  device.Put(till.id(), Member::kRealTimeDataEnabled, true);
  EXPECT_EQ(till.Long(Member::kResultCode), kSuccess) << "open is enough, no claim needed";
  EXPECT_TRUE(till.Bool(Member::kRealTimeDataEnabled));
  // The setting is for the next Open; reset puts it back on, and leaves open instances alone.
  device.SetRealTimeAtOpen(false);
  EXPECT_TRUE(till.Bool(Member::kRealTimeDataEnabled));
  EXPECT_FALSE(device.State().realtime);
  device.Reset();
  EXPECT_TRUE(device.State().realtime);
  ASSERT_EQ(device.Close(till.id()), kSuccess);
  device.SetRealTimeAtOpen(false);
  ASSERT_EQ(device.Open(till.id(), "CashChanger"), kSuccess);
  EXPECT_FALSE(till.Bool(Member::kRealTimeDataEnabled)) << "Open gives it again";
}

// A pause brings the data up to date, counting the items still waiting as FixDeposit does (no
// DataEvent for them), and it then stays as it is until the deposit restarts.
TEST(PauseDeposit, BringsTheDataUpToDateCountingWhatWaits) {
  for (const bool real_time : {true, false}) {
    SCOPED_TRACE(real_time ? "with real-time data" : "without real-time data");
    Device device;
    device.SetRealTimeAtOpen(real_time);
    Instance till(device);
    till.Enable();
    ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
    ASSERT_EQ(device.Insert(ItemsOf("1000:2,500:1")), "");
    ASSERT_EQ(till.TakeAll().size(), 1u) << "the first is counted; the app has not set "
                                            "DataEventEnabled again, so two wait";
    EXPECT_EQ(till.Long(Member::kDepositAmount), real_time ? 1000 : 0);
    ASSERT_EQ(device.PauseDeposit(till.id(), kDepositPause), kSuccess);
    EXPECT_EQ(till.Long(Member::kDepositAmount), 2500);
    EXPECT_EQ(till.Text(Member::kDepositCounts), kTwoThousandFiveHundred);
    device.Put(till.id(), Member::kDataEventEnabled, true);
    EXPECT_TRUE(till.TakeAll().empty()) << "no DataEvent while paused, none for what it counted";
    EXPECT_THAT(device.Insert(ItemsOf("100:1")), HasSubstr("paused"));
    EXPECT_EQ(till.Long(Member::kDepositAmount), 2500);
    ASSERT_EQ(device.PauseDeposit(till.id(), kDepositRestart), kSuccess);
    ASSERT_EQ(device.Insert(ItemsOf("100:1")), "");
    EXPECT_EQ(till.TakeAll().size(), 1u) << "counting goes on after the restart";
    EXPECT_EQ(till.Long(Member::kDepositAmount), real_time ? 2600 : 2500);
    ASSERT_EQ(device.FixDeposit(till.id()), kSuccess);
    EXPECT_EQ(till.Long(Member::kDepositAmount), 2600);
    EXPECT_EQ(device.State().escrow, "1:0,5:0,10:0,50:0,100:1,500:1;1000:2,2000:0,5000:0,10000:0");
  }
}

// Input is discarded while the holder of the claim is not enabled: refused by the control
// surface, not counted, no DataEvent; what was accepted before waits until the device is enabled.
struct DisabledCase {
  const char* name;
  bool supply;          // in supply mode instead of a deposit
  bool release_claim;   // the holder releases the claim instead of disabling
};

TEST(DisabledDevice, DiscardsCashInsertedAndCountsNothingUntilEnabled) {
  const DisabledCase cases[] = {
      {"a deposit, the holder disabled", false, false},
      {"a deposit, the claim released", false, true},
      {"supply mode, the holder disabled", true, false},
  };
  for (const DisabledCase& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    Instance till(device);
    till.Enable();
    if (c.supply) {
      ASSERT_EQ(device.DirectIO(till.id(), 26, 0, "").code, kSuccess);
    } else {
      ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
      device.Put(till.id(), Member::kFreezeEvents, true);
      ASSERT_EQ(device.Insert(ItemsOf("1000:1,500:1")), "") << "one counted, one waiting";
    }
    const Snapshot before = device.State();
    const long long money = MoneyHeld(device);
    if (c.release_claim) {
      ASSERT_EQ(device.ReleaseDevice(till.id()), kSuccess);
    } else {
      device.Put(till.id(), Member::kDeviceEnabled, false);
    }
    EXPECT_THAT(device.Insert(ItemsOf("100:2")), HasSubstr("not enabled"));
    EXPECT_THAT(device.Insert(ItemsOf("100:2")), HasSubstr(catalogue::kOpenCashChanger));
    const Snapshot after = device.State();
    EXPECT_EQ(after.escrow, before.escrow);
    EXPECT_EQ(after.stock, before.stock);
    EXPECT_EQ(MoneyHeld(device), money);
    device.Put(till.id(), Member::kFreezeEvents, false);
    device.Put(till.id(), Member::kDataEventEnabled, true);
    if (c.release_claim) {
      EXPECT_TRUE(till.TakeAll().empty());
      ASSERT_EQ(device.ClaimDevice(till.id(), 0), kSuccess);
    } else {
      // The DataEvent queued before was the app's; the item waiting is not counted meanwhile.
      till.TakeAll();
      device.Put(till.id(), Member::kDataEventEnabled, true);
      EXPECT_TRUE(till.TakeAll().empty()) << "nothing counted while disabled";
    }
    device.Put(till.id(), Member::kDeviceEnabled, true);
    ASSERT_EQ(till.Long(Member::kResultCode), kSuccess);
    device.Put(till.id(), Member::kDataEventEnabled, true);
    EXPECT_EQ(device.Insert(ItemsOf("100:1")), "") << "accepted once enabled";
    const std::vector<Event> events = till.TakeAll();
    EXPECT_FALSE(events.empty());
    EXPECT_EQ(MoneyHeld(device), money + 100);
  }
}

// ClearInput: the DataEvent queued and the items still waiting go (given back through the exit,
// never lost), DataCount reads 0 and no DataEvent follows for them; what was counted stays.
struct ClearCase {
  const char* name;
  const char* inserted;
  bool frozen;          // the DataEvent of the first item is still queued
  bool real_time;
  long amount_after;    // DepositAmount after ClearInput and FixDeposit
  const char* exit_after;
};

TEST(ClearInput, ClearsTheBufferedInputAndGivesTheWaitingItemsBack) {
  const ClearCase cases[] = {
      {"one counted with its DataEvent queued, two waiting", "1000:2,500:1", true, true, 1000,
       "1:0,5:0,10:0,50:0,100:0,500:1;1000:1,2000:0,5000:0,10000:0"},
      {"the same without real-time data", "1000:2,500:1", true, false, 1000,
       "1:0,5:0,10:0,50:0,100:0,500:1;1000:1,2000:0,5000:0,10000:0"},
      {"one counted and its DataEvent taken, one waiting", "1000:1,500:1", false, true, 1000,
       "1:0,5:0,10:0,50:0,100:0,500:1;1000:0,2000:0,5000:0,10000:0"},
      {"nothing waiting", "1000:1", false, true, 1000, kNothing},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    device.SetRealTimeAtOpen(c.real_time);
    Instance till(device);
    till.Enable();
    const long long money = MoneyHeld(device);
    if (c.frozen) device.Put(till.id(), Member::kFreezeEvents, true);
    ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
    ASSERT_EQ(device.Insert(ItemsOf(c.inserted)), "");
    if (!c.frozen) {
      ASSERT_EQ(till.TakeAll().size(), 1u);
    }
    ASSERT_EQ(device.ClearInput(till.id()), kSuccess);
    EXPECT_EQ(till.Long(Member::kDataCount), 0);
    device.Put(till.id(), Member::kFreezeEvents, false);
    device.Put(till.id(), Member::kDataEventEnabled, true);
    EXPECT_TRUE(till.TakeAll().empty()) << "a DataEvent after ClearInput";
    EXPECT_EQ(device.State().exit, c.exit_after);
    ASSERT_EQ(device.FixDeposit(till.id()), kSuccess);
    EXPECT_EQ(till.Long(Member::kDepositAmount), c.amount_after);
    long long inserted = 0;
    for (const Item& item : ItemsOf(c.inserted)) {
      inserted += item.count * kDenominations[item.index].value;
    }
    EXPECT_EQ(MoneyHeld(device), money + inserted) << "nothing lost";
  }
}

}  // namespace
}  // namespace cash_changer_sim
