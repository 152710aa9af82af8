// The money the device holds and pays out: fill levels and the status updates when they are
// crossed, a jam, the vendor DirectIO commands, and the money kept through any sequence of
// operations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "device_fixture.h"

namespace cash_changer_sim {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

struct LevelCase {
  const char* name;
  const char* stock;  // set before, with no status update reported for it
  // The operation whose status updates are checked. It runs on an enabled device with an empty
  // event queue.
  std::function<void(Device&, InstanceId)> act;
  // The updates expected, in order of delivery; an empty list means that none may be reported.
  std::vector<long> updates;
  // The low side (empty, near empty) and a jam show in DeviceStatus, the high side in FullStatus.
  // They are independent: one denomination can be empty while another is near full.
  long device_status;
  long full_status;
};

// Runs a whole deposit, with the money going to the stock and what does not fit to the cash box. A
// failed ASSERT returns from this helper only; the calling test goes on and its own checks then
// run on a half-finished deposit.
void Deposit(Device& device, InstanceId id, const std::string& cash) {
  ASSERT_EQ(device.BeginDeposit(id), kSuccess);
  ASSERT_EQ(device.Insert(ItemsOf(cash)), "");
  ASSERT_EQ(device.FixDeposit(id), kSuccess);
  ASSERT_EQ(device.EndDeposit(id, kDepositNoChange), kSuccess);
}

TEST(FillLevels, CrossingAThresholdReportsItOnce) {
  // The numbers sit on both sides of a threshold. 10000 going from 3 to 1 becomes near empty; 5000
  // going from 5 to 0 reports empty alone, without near empty first; 2000 going from 2 to 1 stays
  // near empty and reports nothing. 1000 becomes near full at 89 + 1 = 90. From 95, eight more
  // fill it at 100 and three go to the cash box. Collecting empties all four bill denominations
  // but reports empty once.
  const LevelCase cases[] = {
      {"down to near empty", "10000:3",
       [](Device& d, InstanceId id) { EXPECT_EQ(d.DispenseCash(id, ";10000:2"), kSuccess); },
       {kStatusNearEmpty}, kStatusNearEmpty, kStatusOk},
      {"near empty to empty", "10000:1",
       [](Device& d, InstanceId id) { EXPECT_EQ(d.DispenseCash(id, ";10000:1"), kSuccess); },
       {kStatusEmpty}, kStatusEmpty, kStatusOk},
      {"straight to empty", "5000:5",
       [](Device& d, InstanceId id) { EXPECT_EQ(d.DispenseCash(id, ";5000:5"), kSuccess); },
       {kStatusEmpty}, kStatusEmpty, kStatusOk},
      {"within near empty: nothing new", "2000:2",
       [](Device& d, InstanceId id) { EXPECT_EQ(d.DispenseCash(id, ";2000:1"), kSuccess); }, {},
       kStatusNearEmpty, kStatusOk},
      {"refilled by a deposit", "500:0",
       [](Device& d, InstanceId id) { Deposit(d, id, "500:6"); }, {kStatusEmptyOk}, kStatusOk,
       kStatusOk},
      {"up to near full", "1000:89",
       [](Device& d, InstanceId id) { Deposit(d, id, "1000:1"); }, {kStatusNearFull}, kStatusOk,
       kStatusNearFull},
      {"up to full, the rest to the cash box", "1000:95",
       [](Device& d, InstanceId id) { Deposit(d, id, "1000:8"); }, {kStatusFull}, kStatusOk,
       kStatusFull},
      {"full back to ok", "1000:100",
       [](Device& d, InstanceId id) { EXPECT_EQ(d.DispenseCash(id, ";1000:20"), kSuccess); },
       {kStatusFullOk}, kStatusOk, kStatusOk},
      {"told by AdjustCashCounts", "",
       [](Device& d, InstanceId id) { EXPECT_EQ(d.AdjustCashCounts(id, "1:0;1000:95"), kSuccess); },
       {kStatusEmpty, kStatusNearFull}, kStatusEmpty, kStatusNearFull},
      {"collected", "",
       [](Device& d, InstanceId id) { EXPECT_EQ(d.DirectIO(id, 9, 2, "").code, kSuccess); },
       {kStatusEmpty}, kStatusEmpty, kStatusOk},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    Instance till(device);
    // A case whose stock text has no first character skips SetStock and starts from the stock a
    // new Device has.
    if (c.stock[0] != '\0') {
      ASSERT_EQ(device.SetStock(ItemsOf(c.stock)), "");
    }
    till.Enable();
    // Discards whatever opening and enabling queued, so that the updates compared below come from
    // the operation alone.
    till.TakeAll();
    c.act(device, till.id());
    std::vector<Event> events = till.TakeAll();
    // Deposits also deliver DataEvents and collecting a DirectIOEvent; only the status updates are
    // compared.
    EXPECT_EQ(StatusUpdates(events), c.updates);
    EXPECT_EQ(till.Long(Member::kDeviceStatus), c.device_status);
    EXPECT_EQ(till.Long(Member::kFullStatus), c.full_status);
  }
}

TEST(FillLevels, ADisabledDeviceKeepsItsStatusCurrentWithoutReporting) {
  Device device;
  Instance till(device);
  till.Enable();
  device.Put(till.id(), Member::kDeviceEnabled, false);
  ASSERT_EQ(device.SetStock(ItemsOf("100:0")), "");
  EXPECT_THAT(till.TakeAll(), IsEmpty());
  // The level is worked out even while the device is disabled: both the property and the snapshot
  // show empty, though no event was queued for it.
  EXPECT_EQ(till.Long(Member::kDeviceStatus), kStatusEmpty);
  EXPECT_EQ(device.State().device_status, kStatusEmpty);
}

TEST(Jam, BlocksTheMechanismUntilCleared) {
  Device device;
  Instance till(device);
  till.Enable();
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  ASSERT_EQ(device.Insert(ItemsOf("1000:1,100:1")), "");
  // Takes the DataEvent of the 1000, which clears DataEventEnabled. The 100 is left waiting, not
  // counted, when the jam comes.
  ASSERT_EQ(till.TakeAll().size(), 1u);
  ASSERT_EQ(device.Jam(), "");
  EXPECT_THAT(device.Jam(), HasSubstr("already"));
  // This would normally let the 100 be counted. During the jam only the status update arrives, and
  // since that does not clear DataEventEnabled, counting can go on as soon as the jam is cleared.
  device.Put(till.id(), Member::kDataEventEnabled, true);
  EXPECT_EQ(StatusUpdates(till.TakeAll()), std::vector<long>({kStatusJam}));
  EXPECT_EQ(till.Long(Member::kDeviceStatus), kStatusJam);
  EXPECT_EQ(till.Long(Member::kDepositStatus), kDepositJam);
  EXPECT_EQ(till.Long(Member::kDepositAmount), 1000) << "no counting while jammed";
  // A jam gives kFailure, not kIllegal: the call fits the deposit's state, but the mechanism
  // cannot carry it out.
  EXPECT_EQ(device.FixDeposit(till.id()), kFailure);
  EXPECT_THAT(device.Insert(ItemsOf("10:1")), HasSubstr("jammed"));
  EXPECT_EQ(device.CheckHealth(till.id(), kHealthInternal), kFailure);
  EXPECT_THAT(till.Text(Member::kCheckHealthText), HasSubstr("Jammed"));

  ASSERT_EQ(device.ClearJam(), "");
  EXPECT_THAT(device.ClearJam(), HasSubstr("not jammed"));
  std::vector<Event> events = till.TakeAll();
  EXPECT_EQ(StatusUpdates(events), std::vector<long>({kStatusJamOk}));
  // The jam's end is reported before the DataEvent of the item that was waiting, and the amount
  // becomes 1000 + 100.
  EXPECT_EQ(events.back().kind, Event::Kind::kData) << "counting resumed";
  EXPECT_EQ(till.Long(Member::kDepositAmount), 1100);
  // kDepositJam only covers the deposit's own state. After clearing, the status is kDepositStart
  // again, so the deposit goes on where it stood.
  EXPECT_EQ(till.Long(Member::kDepositStatus), kDepositStart);
  EXPECT_EQ(till.Long(Member::kDeviceStatus), kStatusOk);
  ASSERT_EQ(device.FixDeposit(till.id()), kSuccess);
  ASSERT_EQ(device.EndDeposit(till.id(), kDepositRepay), kSuccess);

  // The second jam comes with no deposit open. Paying out and starting a deposit fail, and
  // DepositStatus stays kDepositEnd instead of showing the jam.
  ASSERT_EQ(device.Jam(), "");
  EXPECT_EQ(device.DispenseChange(till.id(), 100), kFailure);
  EXPECT_EQ(device.DispenseCash(till.id(), "100:1"), kFailure);
  EXPECT_EQ(device.BeginDeposit(till.id()), kFailure);
  EXPECT_EQ(till.Long(Member::kDepositStatus), kDepositEnd);
}

TEST(CheckHealth, TellsTheLevelAndWhatItFound) {
  Device device;
  Instance till(device);
  till.Enable();
  EXPECT_EQ(device.CheckHealth(till.id(), kHealthInteractive), kSuccess);
  EXPECT_EQ(till.Text(Member::kCheckHealthText), "Interactive HCheck: Successful");
  ASSERT_EQ(device.SetStock(ItemsOf("5:3")), "");
  // A low denomination does not fail the check: the result is still success, and the finding is
  // only added to the text.
  EXPECT_EQ(device.CheckHealth(till.id(), kHealthExternal), kSuccess);
  EXPECT_EQ(till.Text(Member::kCheckHealthText),
            "External HCheck: Successful; a denomination is near empty");
  // 4 and 0 lie just outside the range of the three defined levels.
  EXPECT_EQ(device.CheckHealth(till.id(), 4), kIllegal);
  EXPECT_EQ(device.CheckHealth(till.id(), 0), kIllegal);
}

TEST(Dispense, ChecksItsTextAndTheStock) {
  struct Case {
    const char* counts;
    long code;
    // ResultCodeExtended: 201 when the stock cannot cover the request, and 0 for success and for
    // an illegal text.
    long extended;
  };
  // Coins stand before the semicolon and bills after it; without a semicolon the whole text is
  // coins, so "1:50" is good and "1000:1" is not. The new stock holds 50 coins of 1 and three
  // bills of 10000, hence the limits at 51 and 4. "10000:9" is more than the stock holds but still
  // gives kIllegal: the text is checked before the stock.
  const Case cases[] = {
      {"100:2;1000:1", kSuccess, 0},  {";10000:3", kSuccess, 0},    {"1:50", kSuccess, 0},
      {";10000:4", kExtended, 201},   {"1:51", kExtended, 201},     {"3:1", kIllegal, 0},
      {"1000:1;;", kIllegal, 0},      {"abc", kIllegal, 0},         {"", kIllegal, 0},
      {";1000:0", kIllegal, 0},       {"100:2;1000:1, 100:2", kIllegal, 0},
      // A text not valid for the exit: a bill on the coins' side, a coin on the bills', a
      // denomination twice.
      {"1000:1", kIllegal, 0},        {"1000:1,100:2", kIllegal, 0}, {"10000:9", kIllegal, 0},
      {";100:1", kIllegal, 0},        {"10:1,10:1;", kIllegal, 0},  {";1000:1,1000:1", kIllegal, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    Device device;
    Instance till(device);
    till.Enable();
    const Snapshot before = device.State();
    EXPECT_EQ(device.DispenseCash(till.id(), c.counts), c.code);
    EXPECT_EQ(till.Long(Member::kResultCodeExtended), c.extended);
    const Snapshot after = device.State();
    if (c.code == kSuccess) {
      // The exit starts empty, so its value must equal what left the stock.
      EXPECT_EQ(Total(CountsOf(after.exit)), Total(CountsOf(before.stock)) -
                                                 Total(CountsOf(after.stock)));
    } else {
      // A refused request pays out nothing at all, not even the part the stock could cover.
      EXPECT_EQ(after.stock, before.stock);
      EXPECT_EQ(after.exit, before.exit);
    }
  }
}

TEST(Dispense, ChangeComesFromTheStockOrNotAtAll) {
  Device device;
  Instance till(device);
  till.Enable();
  ASSERT_EQ(device.SetStock(ItemsOf("1:0,5:0,10:0,50:0,100:0,500:0,1000:0,2000:3,5000:1,10000:0")),
            "");
  // Taking the largest bill first would fail here: 5000 leaves 1000, which nothing in the stock
  // can pay. The right answer is three bills of 2000, so the choice must be able to pass over a
  // larger bill.
  EXPECT_EQ(device.DispenseChange(till.id(), 6000), kSuccess);
  EXPECT_EQ(device.State().exit, "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:3,5000:0,10000:0");
  // Only the 5000 bill is left now, so 1000 cannot be made although the stock is worth more.
  EXPECT_EQ(device.DispenseChange(till.id(), 1000), kExtended);
  EXPECT_EQ(till.Long(Member::kResultCodeExtended), kOverDispense);
  EXPECT_EQ(device.DispenseChange(till.id(), 0), kIllegal);
  // The exit keeps what was paid until a person takes it; more is added to it.
  EXPECT_EQ(device.DispenseChange(till.id(), 5000), kSuccess);
  Counts taken{};
  ASSERT_EQ(device.TakeExit(&taken), "");
  // 6000 from the first payment and 5000 from the last. The two refused requests between them
  // added nothing.
  EXPECT_EQ(Total(taken), 11000);
  EXPECT_EQ(Total(CountsOf(device.State().exit)), 0);
}

TEST(DirectIO, CollectsToTheCashBoxBySelector) {
  struct Case {
    long selector;
    long code;
    long long coins_left;  // the value of the coins still in the stock
    long long bills_left;
  };
  // The value of a new device's coins by denomination, count times value: 50 of 1, 40 of 5, 50 of
  // 10, 30 of 50, 50 of 100 and 20 of 500, together 17250. The bills below come to 95000. A change
  // to the starting stock must be made here too.
  const long long coins = 50 + 200 + 500 + 1500 + 5000 + 10000;
  const long long bills = 30000 + 10000 + 25000 + 30000;
  // Selector 1 collects the coins, 2 the bills, 3 both and 0 nothing, which still succeeds. With
  // 0x00070000 added, 3 and 2 work as they do alone, whereas 4 and -1 are refused and move no
  // money.
  const Case cases[] = {
      {0x00070003, kSuccess, 0, 0}, {1, kSuccess, 0, bills},   {2, kSuccess, coins, 0},
      {0x00070002, kSuccess, coins, 0}, {0, kSuccess, coins, bills}, {4, kIllegal, coins, bills},
      {-1, kIllegal, coins, bills},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selector);
    Device device;
    Instance till(device);
    till.Enable();
    const DirectIOResult result = device.DirectIO(till.id(), 9, c.selector, "");
    EXPECT_EQ(result.code, c.code);
    const Counts stock = CountsOf(device.State().stock);
    long long coins_left = 0;
    for (size_t i = 0; i < kDenominationCount; ++i) {
      if (!kDenominations[i].bill) coins_left += stock[i] * kDenominations[i].value;
    }
    EXPECT_EQ(coins_left, c.coins_left);
    EXPECT_EQ(Total(stock) - coins_left, c.bills_left);
    // The cash box is part of the money held, so collecting moves money without changing the
    // total.
    EXPECT_EQ(MoneyHeld(device), coins + bills);
    // What must have been moved. For selector 1: 17250 + 95000 - 0 - 95000 = 17250, the coins
    // alone.
    const long long collected = coins + bills - c.coins_left - c.bills_left;
    std::vector<Event> events = till.TakeAll();
    if (collected > 0) {
      ASSERT_FALSE(events.empty());
      // The DirectIOEvent comes after any status updates that the emptied stock caused, so it is
      // looked for at the end. Its data and the call's own result both carry the amount collected.
      EXPECT_EQ(events.back().kind, Event::Kind::kDirectIO);
      EXPECT_EQ(events.back().number, 9);
      EXPECT_EQ(events.back().data, collected);
      EXPECT_EQ(result.data, collected);
    }
  }
}

TEST(DirectIO, CollectingNeedsTheCashBoxAndNoDeposit) {
  Device device;
  Instance till(device);
  till.Enable();
  ASSERT_EQ(device.OpenCashBox(), "");
  EXPECT_EQ(device.DirectIO(till.id(), 9, 1, "").code, kExtended);
  EXPECT_EQ(till.Long(Member::kResultCodeExtended), kCashBoxOut);
  // Selector 0 moves nothing, so it succeeds even with the cash box out.
  EXPECT_EQ(device.DirectIO(till.id(), 9, 0, "").code, kSuccess) << "collecting nothing";
  ASSERT_EQ(device.CloseCashBox(), "");
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  // The cash box is back in place, so this refusal is due to the open deposit.
  EXPECT_EQ(device.DirectIO(till.id(), 9, 1, "").code, kIllegal);
}

TEST(DirectIO, TheStatusTextIsTheDevicesOrTheOneSet) {
  Device device;
  Instance till(device);
  till.Enable();
  DirectIOResult status = device.DirectIO(till.id(), 10, 0, "");
  ASSERT_EQ(status.code, kSuccess);
  // Stops here if no text came back, as the optional is dereferenced next.
  ASSERT_TRUE(status.text.has_value());
  EXPECT_EQ(*status.text,
            "device=ok full=ok deposit=end supply=off exit=empty cashbox=in");
  // Command 10 gives the device status twice: in words within the text and as a code in data.
  EXPECT_EQ(status.data, kStatusOk);
  ASSERT_EQ(device.Jam(), "");
  ASSERT_EQ(device.OpenCashBox(), "");
  status = device.DirectIO(till.id(), 10, 0, "");
  EXPECT_EQ(*status.text, "device=jam full=ok deposit=end supply=off exit=empty cashbox=out");
  EXPECT_EQ(status.data, kStatusJam);
  // A text that has been set replaces the device's whole status text and comes back unchanged,
  // characters outside ASCII included. std::nullopt brings back the text built from the current
  // state, here still jammed.
  device.SetStatusText(std::string("紙幣詰まり / billet coincé"));
  EXPECT_EQ(*device.DirectIO(till.id(), 10, 0, "").text, "紙幣詰まり / billet coincé");
  device.SetStatusText(std::nullopt);
  EXPECT_THAT(*device.DirectIO(till.id(), 10, 0, "").text, HasSubstr("device=jam"));
}

TEST(DirectIO, SupplyModeFillsTheStockAndCountsWhatWasSupplied) {
  Device device;
  Instance till(device);
  till.Enable();
  const long long before = MoneyHeld(device);
  // Command 26 with 0 starts the supply and with 1 ends it. Each is refused when there is nothing
  // to change, and deposits and dispensing are refused while the supply lasts.
  ASSERT_EQ(device.DirectIO(till.id(), 26, 0, "").code, kSuccess);
  EXPECT_EQ(device.DirectIO(till.id(), 26, 0, "").code, kIllegal) << "already supplying";
  EXPECT_EQ(device.BeginDeposit(till.id()), kIllegal);
  EXPECT_EQ(device.DispenseChange(till.id(), 10), kIllegal);
  // Drops whatever the calls so far have queued, so that the single event counted below belongs to
  // the insertion.
  till.TakeAll();
  ASSERT_EQ(device.Insert(ItemsOf("1000:2,100:3")), "");
  std::vector<Event> events = till.TakeAll();
  // Five items give one event for the whole insertion, unlike a deposit, where each item has its
  // own. Its data is 2 * 1000 + 3 * 100 = 2300.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Event::Kind::kDirectIO);
  EXPECT_EQ(events[0].number, 26);
  EXPECT_EQ(events[0].data, 2300);
  EXPECT_EQ(events[0].text, "1:0,5:0,10:0,50:0,100:3,500:0;1000:2,2000:0,5000:0,10000:0");
  EXPECT_EQ(MoneyHeld(device), before + 2300);
  // 30 bills of 1000 at the start and the 2 supplied: the money goes straight to the stock,
  // without an escrow.
  EXPECT_EQ(CountsOf(device.State().stock)[*DenominationIndex(1000)], 32);
  DirectIOResult supply = device.DirectIO(till.id(), 11, 0, "");
  EXPECT_EQ(*supply.text, events[0].text);
  EXPECT_EQ(supply.data, 2300);
  ASSERT_EQ(device.DirectIO(till.id(), 26, 1, "").code, kSuccess);
  EXPECT_EQ(device.DirectIO(till.id(), 26, 1, "").code, kIllegal) << "not supplying";
  // Supply has ended and no deposit is open, so Insert refuses again.
  EXPECT_FALSE(device.Insert(ItemsOf("1000:1")).empty());
  ASSERT_EQ(device.DirectIO(till.id(), 19, 0, "").code, kSuccess);
  // Command 11 reads what was supplied, and after command 19 it reads 0.
  EXPECT_EQ(device.DirectIO(till.id(), 11, 0, "").data, 0);
}

TEST(DirectIO, ASupplyWorthMoreThanALongReportsTheLargestLong) {
  Device device;
  Instance till(device);
  till.Enable();
  ASSERT_EQ(device.DirectIO(till.id(), 26, 0, "").code, kSuccess);
  // 3 * 100000 * 10000 = 3000000000, more than the 2147483647 a 32-bit long can hold. The limit of
  // 300 items met in a deposit does not stop these insertions.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(device.Insert(ItemsOf("10000:100000")), "");
  // The reported value stops at the largest 32-bit long instead of wrapping round to a negative
  // number.
  EXPECT_EQ(device.DirectIO(till.id(), 11, 0, "").data, 2147483647L);
  // The stock of 10000 takes 47 bills, from 3 up to 50, and the rest go to the cash box. No money
  // is lost by the cap, which affects only the reported number.
  EXPECT_EQ(Total(CountsOf(device.State().cashbox)), 3000000000LL - 47 * 10000);
}

TEST(DirectIO, OutsideASaleDepositsAndDispensesLikeTheMembers) {
  Device device;
  Instance till(device);
  till.Enable();
  // Command 28 pays out the amount in its data, like DispenseChange: 0 is illegal, and 1000000 is
  // more than the whole stock of 112250.
  EXPECT_EQ(device.DirectIO(till.id(), 28, 0, "").code, kIllegal);
  EXPECT_EQ(device.DirectIO(till.id(), 28, 1000000, "").code, kExtended);
  EXPECT_EQ(device.DirectIO(till.id(), 28, 1500, "").code, kSuccess);
  // Command 29 takes a counts text and is as strict about it as DispenseCash.
  EXPECT_EQ(device.DirectIO(till.id(), 29, 0, "10:2;1000:1").code, kSuccess);
  EXPECT_EQ(device.DirectIO(till.id(), 29, 0, "10:2;;").code, kIllegal);
  EXPECT_EQ(device.DirectIO(till.id(), 29, 0, "1:60").code, kExtended);
  EXPECT_EQ(device.DirectIO(till.id(), 29, 0, "1000:1").code, kIllegal) << "a bill on the coins' side";
  EXPECT_EQ(device.DirectIO(till.id(), 29, 0, "10:1,10:1;").code, kIllegal) << "10 twice";
  // 1500 from command 28 and 2 * 10 + 1000 = 1020 from command 29; the refused commands put
  // nothing in the exit.
  EXPECT_EQ(Total(CountsOf(device.State().exit)), 1500 + 1020);
  EXPECT_EQ(device.DirectIO(till.id(), 30, 0, "").code, kIllegal) << "no deposit to return";
  ASSERT_EQ(device.DirectIO(till.id(), 27, 0, "").code, kSuccess);
  EXPECT_EQ(till.Long(Member::kDepositStatus), kDepositStart);
  EXPECT_EQ(device.DirectIO(till.id(), 27, 0, "").code, kIllegal);
  ASSERT_EQ(device.Insert(ItemsOf("5000:1")), "");
  till.TakeAll();
  // Command 30 gives the deposit back in one call, straight from kDepositStart, with no FixDeposit
  // needed. Its event carries the amount returned.
  ASSERT_EQ(device.DirectIO(till.id(), 30, 0, "").code, kSuccess);
  std::vector<Event> events = till.TakeAll();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].number, 30);
  EXPECT_EQ(events[0].data, 5000);
  EXPECT_EQ(till.Long(Member::kDepositStatus), kDepositEnd);
  EXPECT_EQ(Total(CountsOf(device.State().exit)), 1500 + 1020 + 5000);
}

TEST(DirectIO, ResetGivesADepositBackAndClearsAJam) {
  Device device;
  Instance till(device);
  till.Enable();
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  ASSERT_EQ(device.Insert(ItemsOf("1000:1,500:1")), "");
  ASSERT_EQ(device.Jam(), "");
  // Drops the events of the insertion and the jam, so that those below come from the reset.
  till.TakeAll();
  ASSERT_EQ(device.DirectIO(till.id(), 1, 0, "").code, kSuccess);
  std::vector<Event> events = till.TakeAll();
  EXPECT_EQ(StatusUpdates(events), std::vector<long>({kStatusJamOk}));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().number, 1);
  // Both items come back, 1000 + 500, although the app had handled neither DataEvent before the
  // jam.
  EXPECT_EQ(events.back().data, 1500);
  EXPECT_EQ(till.Long(Member::kDepositStatus), kDepositEnd);
  EXPECT_EQ(till.Long(Member::kDeviceStatus), kStatusOk);
  EXPECT_EQ(Total(CountsOf(device.State().exit)), 1500);
}

TEST(DirectIO, StartUpReportsALevelThatIsNotOk) {
  Device device;
  Instance till(device);
  // Set before the device is enabled: one bill of 10000 is near empty and 95 of 1000 are near
  // full.
  ASSERT_EQ(device.SetStock(ItemsOf("10000:1,1000:95")), "");
  till.Enable();
  DirectIOResult start = device.DirectIO(till.id(), 18, 0, "");
  EXPECT_EQ(start.code, kSuccess);
  // The result has room for one status and carries the low side; the full side is seen only in the
  // events.
  EXPECT_EQ(start.data, kStatusNearEmpty);
  // The list is exact: each of the two levels is reported once, the low one first.
  EXPECT_EQ(StatusUpdates(till.TakeAll()), std::vector<long>({kStatusNearEmpty, kStatusNearFull}));
}

// A long random sequence of everything a till and its operator do: the money the device holds
// or has paid out changes only by what is inserted, taken from the exit or taken out of the cash
// box, no stock ever exceeds its capacity, and DepositAmount is what DepositCounts add up to.
TEST(Money, IsKeptThroughAnySequenceOfOperations) {
  Device device;
  Instance till(device);
  till.Enable();
  // A fixed seed gives the same draws on each run of a build, so the step named in a failure can
  // be reached again.
  std::mt19937 random(7);
  long long expected = MoneyHeld(device);
  // A number from 0 to n - 1. n must be above zero, as it is the divisor.
  const auto pick = [&](long n) { return static_cast<long>(random() % static_cast<unsigned>(n)); };
  // Most results are ignored on purpose: many steps are refused in the state they meet, and a
  // refused call must keep the money right as well.
  for (int step = 0; step < 3000; ++step) {
    switch (pick(12)) {
      case 0:
        device.BeginDeposit(till.id());
        break;
      case 1: {
        const size_t index = static_cast<size_t>(pick(10));
        const long count = 1 + pick(4);
        // Insert is refused outside a deposit, once it is fixed, while paused or when jammed. The
        // expected total grows only if the items were accepted.
        if (device.Insert({Item{index, count}}).empty()) {
          expected += kDenominations[index].value * count;
        }
        break;
      }
      case 2:
        till.TakeAll();
        device.Put(till.id(), Member::kDataEventEnabled, true);
        break;
      case 3:
        device.FixDeposit(till.id());
        break;
      case 4:
        // One of the three valid outcomes, 1 to 3.
        device.EndDeposit(till.id(), 1 + pick(3));
        break;
      case 5:
        device.DispenseChange(till.id(), 1 + pick(20000));
        break;
      case 6: {
        const size_t index = static_cast<size_t>(pick(10));
        // Puts the semicolon in front of a bill and not of a coin, as in ";1000:3" and "100:3", so
        // that the text is valid and reaches the stock.
        device.DispenseCash(till.id(), std::string(kDenominations[index].bill ? ";" : "") +
                                           std::to_string(kDenominations[index].value) + ":" +
                                           std::to_string(1 + pick(5)));
        break;
      }
      case 7: {
        // Starts at zero, so a call that puts nothing in it takes nothing from the expected total.
        Counts taken{};
        device.TakeExit(&taken);
        expected -= Total(taken);
        break;
      }
      case 8:
        // One time in three returns a deposit (30), otherwise collects (9) with a selector from 0
        // to 3. Both only move money within what MoneyHeld adds up, so the expected total stays.
        device.DirectIO(till.id(), pick(3) == 0 ? 30 : 9, pick(4), "");
        break;
      case 9:
        // A new jam is cleared at once about half the time; otherwise it usually lasts into later
        // steps, so that they also run against a jammed device.
        if (device.Jam().empty() && pick(2) == 0) device.ClearJam();
        if (pick(3) == 0) device.ClearJam();
        break;
      case 10: {
        if (pick(2) == 0) {
          device.OpenCashBox();
          Counts emptied{};
          // Money leaves the total only when emptying succeeded. The cash box stays out until a
          // later step closes it, so the steps between also meet a missing cash box.
          if (device.EmptyCashBox(&emptied).empty()) expected -= Total(emptied);
        } else {
          device.CloseCashBox();
        }
        break;
      }
      case 11:
        // 11 pauses and 12 restarts; drawn at random, either may come in the wrong state and be
        // refused.
        device.PauseDeposit(till.id(), 11 + pick(2));
        break;
    }
    // Checked after every step and fatal, so a failure names the first step that lost or made
    // money rather than a later one.
    ASSERT_EQ(MoneyHeld(device), expected) << "after step " << step;
    const Counts stock = CountsOf(device.State().stock);
    for (size_t i = 0; i < kDenominationCount; ++i) {
      ASSERT_GE(stock[i], 0);
      ASSERT_LE(stock[i], kDenominations[i].capacity);
    }
    // Amount and counts are two properties that must agree at each moment, also after a deposit
    // has ended or been given back.
    ASSERT_EQ(till.Long(Member::kDepositAmount),
              Total(CountsOf(till.Text(Member::kDepositCounts))));
  }
}

}  // namespace
}  // namespace cash_changer_sim
