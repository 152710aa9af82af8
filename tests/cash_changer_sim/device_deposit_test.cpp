// The deposit: its state machine, inserted items counted one at a time as their DataEvents are
// delivered, the escrow going to the stock, the cash box or the exit, and the money kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_fixture.h"

namespace cash_changer_sim {
namespace {

using ::testing::HasSubstr;

// One step of a deposit sequence: a member call and the result it must give.
struct Step {
  // kEnd and kRepay both reach EndDeposit. kEnd passes the number given in the step, so a table
  // can also try outcomes that do not exist, while kRepay passes kDepositRepay.
  enum class Op { kBegin, kFix, kEnd, kPause, kInsert, kDispenseChange, kDispenseCash, kRepay };
  Op op;
  // Its meaning depends on the op: the outcome for kEnd, the control for kPause, a bill value for
  // kInsert, the amount for kDispenseChange. The other ops ignore it, and the tables write 0
  // there.
  long argument;
  // The result code as a bare number: 0 is success and 106 is the same value as kIllegal.
  long expected;
};

using Op = Step::Op;

// Turns one table row into one call on the device. Insert answers with a text that is empty on
// success, unlike the other members, so its answer is mapped to a result code to be compared in
// the same way.
long RunStep(Instance& till, const Step& step) {
  Device& device = till.device();
  switch (step.op) {
    case Op::kBegin:
      return device.BeginDeposit(till.id());
    case Op::kFix:
      return device.FixDeposit(till.id());
    case Op::kEnd:
      return device.EndDeposit(till.id(), step.argument);
    case Op::kRepay:
      return device.EndDeposit(till.id(), kDepositRepay);
    case Op::kPause:
      return device.PauseDeposit(till.id(), step.argument);
    case Op::kInsert:
      // The argument is a bill value; a refused insertion reads as E_ILLEGAL.
      return device.Insert(ItemsOf(std::to_string(step.argument) + ":1")).empty() ? kSuccess
                                                                                  : kIllegal;
    case Op::kDispenseChange:
      return device.DispenseChange(till.id(), step.argument);
    case Op::kDispenseCash:
      // The text is fixed and step.argument is not used. The leading semicolon leaves the coins'
      // side empty and puts the 1000 on the bills' side, so a refusal here comes from the deposit
      // and not from the text.
      return device.DispenseCash(till.id(), ";1000:1");
  }
  // Each op returns from the switch, so this is reached only with a value outside the enum. No
  // step expects -1, so such a row fails.
  return -1;
}

struct Sequence {
  const char* name;
  std::vector<Step> steps;
  // DepositStatus after the last step. Where the last steps are refused, it shows that a refusal
  // leaves the deposit in the state it had: after outcomes 0 and 4 it is still kDepositCount.
  long final_status;
};

TEST(Deposit, SequencesFollowTheDepositStateMachine) {
  const Sequence sequences[] = {
      {"begin, fix, end with change",
       {{Op::kBegin, 0, 0}, {Op::kInsert, 1000, 0}, {Op::kFix, 0, 0}, {Op::kEnd, 1, 0}},
       kDepositEnd},
      {"end without change, and repay",
       {{Op::kBegin, 0, 0}, {Op::kFix, 0, 0}, {Op::kEnd, 2, 0}, {Op::kBegin, 0, 0},
        {Op::kFix, 0, 0}, {Op::kRepay, 0, 0}},
       kDepositEnd},
      {"fix or end without a deposit", {{Op::kFix, 0, 106}, {Op::kEnd, 1, 106}}, kDepositEnd},
      {"begin twice", {{Op::kBegin, 0, 0}, {Op::kBegin, 0, 106}}, kDepositStart},
      {"end before fix", {{Op::kBegin, 0, 0}, {Op::kEnd, 1, 106}}, kDepositStart},
      {"fix twice", {{Op::kBegin, 0, 0}, {Op::kFix, 0, 0}, {Op::kFix, 0, 106}}, kDepositCount},
      {"end with an unknown outcome",
       {{Op::kBegin, 0, 0}, {Op::kFix, 0, 0}, {Op::kEnd, 0, 106}, {Op::kEnd, 4, 106}},
       kDepositCount},
      {"pause and restart",
       {{Op::kBegin, 0, 0}, {Op::kPause, 11, 0}, {Op::kPause, 11, 106}, {Op::kInsert, 1000, 106},
        {Op::kPause, 12, 0}, {Op::kPause, 12, 106}, {Op::kInsert, 1000, 0}},
       kDepositStart},
      {"pause with an unknown control or after fix",
       {{Op::kBegin, 0, 0}, {Op::kPause, 13, 106}, {Op::kFix, 0, 0}, {Op::kPause, 11, 106}},
       kDepositCount},
      {"fix while paused", {{Op::kBegin, 0, 0}, {Op::kPause, 11, 0}, {Op::kFix, 0, 0}},
       kDepositCount},
      {"no cash accepted outside a deposit or after fix",
       {{Op::kInsert, 1000, 106}, {Op::kBegin, 0, 0}, {Op::kFix, 0, 0}, {Op::kInsert, 1000, 106}},
       kDepositCount},
      {"no dispensing during a deposit",
       {{Op::kBegin, 0, 0}, {Op::kDispenseChange, 100, 106}, {Op::kDispenseCash, 0, 106},
        {Op::kFix, 0, 0}, {Op::kDispenseChange, 100, 106}, {Op::kEnd, 2, 0},
        {Op::kDispenseChange, 100, 0}},
       kDepositEnd},
  };
  for (const Sequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    // A new device for each sequence, so that a deposit left open by one row, as in "begin twice",
    // cannot change the results of the next.
    Device device;
    Instance till(device);
    till.Enable();
    for (size_t i = 0; i < sequence.steps.size(); ++i) {
      EXPECT_EQ(RunStep(till, sequence.steps[i]), sequence.steps[i].expected) << "step " << i;
      // Acts as an app that handles its events at once. Taking a DataEvent clears
      // DataEventEnabled, so it is set again after each step; otherwise an item inserted later
      // would wait behind the earlier one.
      till.TakeAll();
      device.Put(till.id(), Member::kDataEventEnabled, true);
    }
    EXPECT_EQ(till.Long(Member::kDepositStatus), sequence.final_status);
  }
}

TEST(Deposit, ItemsAreCountedOneAtATimeAsTheAppHandlesEachDataEvent) {
  Device device;
  Instance till(device);
  till.Enable();
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  // Insert accepts all three items in one call. Only the counting is spread out, one item for each
  // DataEvent handled.
  ASSERT_EQ(device.Insert(ItemsOf("1000:2,500:1")), "");
  std::vector<long> amounts;
  for (int handled = 0; handled < 3; ++handled) {
    std::vector<Event> events = till.TakeAll();
    ASSERT_EQ(events.size(), 1u) << "event " << handled;
    EXPECT_EQ(events[0].kind, Event::Kind::kData);
    EXPECT_EQ(events[0].number, 0);
    // Delivering the DataEvent cleared DataEventEnabled; until the app sets it again, the next
    // item waits.
    EXPECT_FALSE(till.Bool(Member::kDataEventEnabled));
    amounts.push_back(till.Long(Member::kDepositAmount));
    // With DataEventEnabled still false, a second take must find nothing, and the amount must not
    // move either: the next item is neither announced nor counted early.
    EXPECT_TRUE(till.TakeAll().empty());
    EXPECT_EQ(till.Long(Member::kDepositAmount), amounts.back());
    device.Put(till.id(), Member::kDataEventEnabled, true);
  }
  // The running total after each event: 1000, then 1000 + 1000, then 2000 + 500. The items are
  // counted in the order of the inserted text.
  EXPECT_EQ(amounts, std::vector<long>({1000, 2000, 2500}));
  EXPECT_TRUE(till.TakeAll().empty());
  EXPECT_EQ(till.Text(Member::kDepositCounts),
            "1:0,5:0,10:0,50:0,100:0,500:1;1000:2,2000:0,5000:0,10000:0");
}

TEST(Deposit, FrozenEventsWaitAndHoldTheCountingBack) {
  Device device;
  Instance till(device);
  till.Enable();
  device.Put(till.id(), Member::kFreezeEvents, true);
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  ASSERT_EQ(device.Insert(ItemsOf("1000:1,5000:1")), "");
  EXPECT_TRUE(till.TakeAll().empty());
  // The first item is counted when it is inserted and its DataEvent queued, so DataCount is 1 and
  // the amount 1000. The 5000 is not counted until that event has been delivered.
  EXPECT_EQ(till.Long(Member::kDataCount), 1);
  EXPECT_EQ(till.Long(Member::kDepositAmount), 1000);
  // Earlier calls may have woken the waker already, so the count is compared with this value and
  // not with zero.
  const int wakes = till.wakes();
  device.Put(till.id(), Member::kFreezeEvents, false);
  // The delivery thread has to be woken when events are unfrozen, or the queued DataEvent would
  // sit there until something else woke it.
  EXPECT_GT(till.wakes(), wakes);
  EXPECT_EQ(till.TakeAll().size(), 1u);
  device.Put(till.id(), Member::kDataEventEnabled, true);
  EXPECT_EQ(till.TakeAll().size(), 1u);
  EXPECT_EQ(till.Long(Member::kDepositAmount), 6000);
}

TEST(Deposit, ClearInputDiscardsTheQueuedDataEventAndTheItemsStillWaiting) {
  Device device;
  Instance till(device);
  till.Enable();
  // Freezing before the deposit keeps the first DataEvent in the queue, so ClearInput finds one
  // queued event (100) and one item not yet counted (10).
  device.Put(till.id(), Member::kFreezeEvents, true);
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  ASSERT_EQ(device.Insert(ItemsOf("100:1,10:1")), "");
  EXPECT_EQ(till.Long(Member::kDataCount), 1);
  ASSERT_EQ(device.ClearInput(till.id()), kSuccess);
  EXPECT_EQ(till.Long(Member::kDataCount), 0);
  device.Put(till.id(), Member::kFreezeEvents, false);
  // Events are now neither frozen nor disabled, so an empty queue can only mean that the DataEvent
  // was discarded.
  device.Put(till.id(), Member::kDataEventEnabled, true);
  EXPECT_TRUE(till.TakeAll().empty()) << "a DataEvent for what was buffered";
  // The item counted before stays in the deposit; the one still waiting is given back.
  EXPECT_EQ(till.Long(Member::kDepositAmount), 100);
  EXPECT_EQ(device.State().escrow, "1:0,5:0,10:0,50:0,100:1,500:0;1000:0,2000:0,5000:0,10000:0");
  EXPECT_EQ(device.State().exit, "1:0,5:0,10:1,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0");
}

TEST(Deposit, FixDepositCountsWhatIsStillWaitingAndEndDropsUndeliveredEvents) {
  Device device;
  Instance till(device);
  till.Enable();
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  ASSERT_EQ(device.Insert(ItemsOf("1000:2,500:1")), "");
  ASSERT_EQ(till.TakeAll().size(), 1u);  // the app handles the first and never re-arms
  EXPECT_EQ(till.Long(Member::kDepositAmount), 1000);
  ASSERT_EQ(device.FixDeposit(till.id()), kSuccess);
  // 1000 + 1000 + 500: FixDeposit counts the two waiting items itself, without the app handling
  // any further DataEvent.
  EXPECT_EQ(till.Long(Member::kDepositAmount), 2500);
  device.Put(till.id(), Member::kDataEventEnabled, true);
  EXPECT_TRUE(till.TakeAll().empty()) << "no DataEvent for items counted by FixDeposit";

  ASSERT_EQ(device.EndDeposit(till.id(), kDepositNoChange), kSuccess);
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  // The second deposit is fixed and ended while its DataEvent is still held by the freeze.
  // DataEventEnabled has stayed true since it was set above, so the event would be delivered after
  // unfreezing if EndDeposit had not dropped it.
  device.Put(till.id(), Member::kFreezeEvents, true);
  ASSERT_EQ(device.Insert(ItemsOf("50:1")), "");
  ASSERT_EQ(device.FixDeposit(till.id()), kSuccess);
  ASSERT_EQ(device.EndDeposit(till.id(), kDepositNoChange), kSuccess);
  device.Put(till.id(), Member::kFreezeEvents, false);
  EXPECT_TRUE(till.TakeAll().empty()) << "a DataEvent of an ended deposit";
  // The amount can still be read after the deposit has ended, and it is 50, not 2550: a new
  // deposit starts from zero.
  EXPECT_EQ(till.Long(Member::kDepositAmount), 50);
}

TEST(Deposit, TheEscrowGoesToTheStockTheCashBoxOrTheExit) {
  struct Case {
    const char* name;
    const char* stock;  // the stock of 1000 before the deposit
    long outcome;
    const char* stock_after;
    const char* cashbox_after;
    const char* exit_after;
  };
  const char* none = "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0";
  // Three bills of 1000 go in each time. With 30 in stock they all fit, giving 33. With 99 only
  // one fits, as the stock of 1000 holds 100, and the other two go to the cash box. A repayment
  // leaves the stock at 30 and puts all three in the exit.
  const Case cases[] = {
      {"change: into the stock", "1000:30", kDepositChange,
       "1:50,5:40,10:50,50:30,100:50,500:20;1000:33,2000:5,5000:5,10000:3", none, none},
      {"no change, stock nearly full: the rest into the cash box", "1000:99", kDepositNoChange,
       "1:50,5:40,10:50,50:30,100:50,500:20;1000:100,2000:5,5000:5,10000:3",
       "1:0,5:0,10:0,50:0,100:0,500:0;1000:2,2000:0,5000:0,10000:0", none},
      {"repay: back through the exit", "1000:30", kDepositRepay,
       "1:50,5:40,10:50,50:30,100:50,500:20;1000:30,2000:5,5000:5,10000:3", none,
       "1:0,5:0,10:0,50:0,100:0,500:0;1000:3,2000:0,5000:0,10000:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    Instance till(device);
    till.Enable();
    ASSERT_EQ(device.SetStock(ItemsOf(c.stock)), "");
    // Taken after SetStock, which changes the money held without any insertion.
    const long long before = MoneyHeld(device);
    ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
    ASSERT_EQ(device.Insert(ItemsOf("1000:3")), "");
    // The escrow counts as money held, so the total rises by 3000 on insertion and must then stay
    // the same wherever EndDeposit sends the bills.
    EXPECT_EQ(MoneyHeld(device), before + 3000);
    ASSERT_EQ(device.FixDeposit(till.id()), kSuccess);
    EXPECT_EQ(device.State().escrow, "1:0,5:0,10:0,50:0,100:0,500:0;1000:3,2000:0,5000:0,10000:0");
    ASSERT_EQ(device.EndDeposit(till.id(), c.outcome), kSuccess);
    const Snapshot after = device.State();
    EXPECT_EQ(after.stock, c.stock_after);
    EXPECT_EQ(after.cashbox, c.cashbox_after);
    EXPECT_EQ(after.exit, c.exit_after);
    EXPECT_EQ(after.escrow, none);
    EXPECT_EQ(MoneyHeld(device), before + 3000);
  }
}

TEST(Deposit, WhatDoesNotFitWaitsWhileTheCashBoxIsOut) {
  Device device;
  Instance till(device);
  till.Enable();
  // The stock of 1000 is full at 100, so the inserted bill has nowhere to go but the cash box.
  ASSERT_EQ(device.SetStock(ItemsOf("1000:100")), "");
  ASSERT_EQ(device.OpenCashBox(), "");
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  ASSERT_EQ(device.Insert(ItemsOf("1000:1")), "");
  ASSERT_EQ(device.FixDeposit(till.id()), kSuccess);
  EXPECT_EQ(device.EndDeposit(till.id(), kDepositChange), kExtended);
  EXPECT_EQ(till.Long(Member::kResultCodeExtended), kCashBoxOut);
  // The failed EndDeposit leaves the deposit fixed with its money in escrow. Once the cash box is
  // back, the same call can be repeated without a new BeginDeposit or FixDeposit.
  EXPECT_EQ(till.Long(Member::kDepositStatus), kDepositCount);
  ASSERT_EQ(device.CloseCashBox(), "");
  EXPECT_EQ(device.EndDeposit(till.id(), kDepositChange), kSuccess);
}

TEST(Deposit, ARefusedInsertionChangesNothing) {
  Device device;
  Instance till(device);
  till.Enable();
  const Snapshot before = device.State();
  // Insert reports a refusal as a text for the operator. Three reasons are tried in turn: no
  // deposit, a count of zero, and 301 items where 300 is the limit.
  EXPECT_THAT(device.Insert(ItemsOf("1000:1")), HasSubstr("BeginDeposit"));
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  EXPECT_THAT(device.Insert(ItemsOf("1000:0")), HasSubstr("at least one"));
  EXPECT_THAT(device.Insert(ItemsOf("1:301")), HasSubstr("at most 300"));
  EXPECT_EQ(device.State().escrow, before.escrow);
  EXPECT_EQ(till.Long(Member::kDepositAmount), 0);
  EXPECT_TRUE(till.TakeAll().empty());
}

}  // namespace
}  // namespace cash_changer_sim
