// The plugin DLL in our engine against the simulated cash changer: a till's sale from opening to
// closing with the money kept at every step, paying out more than the device holds, a deposit
// given back, and collecting everything into the cash box.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "method_catalogue.h"
#include "till_session.h"

namespace end_to_end {
namespace {

using flutter::EncodableValue;

// Follows the cash through stock, escrow, exit and cash box, and checks that it changes place
// without changing in total. Each test opens a freshly reset device, acts through Call for the app
// and Sim for the person, and compares MoneyHeld with an amount worked out from this float. Since
// MoneyHeld includes the exit, a payout leaves the total alone until "take" removes the cash.
constexpr long long kFloat = 112250;
// This must add up to kFloat: the coins, 1 to 500, make 17250 and the notes 95000. The balance
// text uses commas throughout, while the simulator's stock and exit texts have a semicolon between
// coins and notes.
const char kFloatBalance[] = "1:50,5:40,10:50,50:30,100:50,500:20,1000:30,2000:5,5000:5,10000:3";

TEST(Till, ASaleKeepsTheMoneyAtEveryStep) {
  TillSession till;
  long long expected = kFloat;
  // The lambda holds `expected` by reference, so each later change to it counts in the next check.
  // A mismatch does not end the test, and the step's name tells where the money first went astray.
  const auto kept = [&](const char* step) {
    EXPECT_EQ(till.MoneyHeld(), expected) << "after " << step;
  };
  EXPECT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  EXPECT_EQ(till.Sim("state")["state"], "enabled");
  EXPECT_EQ(till.Call(catalogue::kGetCashBalance),
            StatusMap(0, EncodableValue(kFloatBalance), "success"));
  kept("opening");

  // A sale of 1234, paid with 1000, 1000 and 500.
  EXPECT_EQ(till.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Sim("insert 1000:2,500:1")["status"], 0);
  expected += 2500;
  kept("inserting");
  // This waits for the first event only, so the test looks at the front of the list and not at its
  // length.
  ASSERT_TRUE(till.PumpUntil([&] { return !till.Sent("DataEvent").empty(); }));
  EXPECT_EQ(till.Sent("DataEvent").front(), 1000);
  kept("the first DataEvent");
  EXPECT_EQ(till.Call(catalogue::kFixDeposit), Integer(0));
  EXPECT_EQ(till.Sim("state")["depositStatus"], 4);
  // Fixing stops at the escrow: the 2500 stays there until the deposit is ended, and only then
  // leaves it, with the total unchanged.
  EXPECT_EQ(ValueOf(till.Sim("state")["escrow"]), 2500);
  kept("fixing");
  EXPECT_EQ(till.Call(catalogue::kEndDeposit, Args({{"end_deposit", EncodableValue(1)}})),
            Integer(0));
  EXPECT_EQ(ValueOf(till.Sim("state")["escrow"]), 0);
  kept("ending with change");
  // The change is 2500 - 1234 = 1266, paid as 1000 + 2 x 100 + 50 + 10 + 5 + 1.
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(1266)}})),
            StatusMap(0, EncodableValue(1266), "success"));
  EXPECT_EQ(till.Sim("state")["exit"],
            "1:1,5:1,10:1,50:1,100:2,500:0;1000:1,2000:0,5000:0,10000:0");
  kept("dispensing the change");
  EXPECT_EQ(till.Sim("take")["status"], 0);
  // The expected total falls here and not at the dispense, because until now the change was still
  // in the exit.
  expected -= 1266;
  kept("taking the change");
  // The stock is the float plus the deposit less the change: the 1000s go 30 + 2 - 1 = 31, the
  // 500s 20 + 1 = 21 and the 100s 50 - 2 = 48.
  EXPECT_EQ(till.Call(catalogue::kGetCashBalance),
            StatusMap(0,
                      EncodableValue("1:49,5:39,10:49,50:29,100:48,500:21,1000:31,2000:5,5000:5,"
                                     "10000:3"),
                      "success"));
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
  const nlohmann::json closed = till.Sim("state");
  EXPECT_EQ(closed["state"], "closed");
  EXPECT_EQ(closed["claimed"], false);
  kept("closing");
}

TEST(Till, PayingOutMoreThanTheDeviceCanPayChangesNothing) {
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  const std::string stock = till.Sim("state")["stock"];
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(200000)}})),
            StatusMap(201, EncodableValue(200000), "failured"));
  // Nine 10000s are worth less than the 112250 held, but the stock has only three of them, and a
  // dispense by counts does not make up the rest from other denominations.
  EXPECT_EQ(till.Call(catalogue::kDispenseCash, Args({{"cashCounts", EncodableValue(";10000:9")}})),
            StatusMap(201, EncodableValue(";10000:9"), "failured"));
  // This and the zero amount below get 106, not 201: the request is refused as such, not for want
  // of cash.
  EXPECT_EQ(till.Call(catalogue::kDispenseCash, Args({{"cashCounts", EncodableValue("1000:1;;")}})),
            StatusMap(106, EncodableValue("1000:1;;"), "failured"));
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(0)}})),
            StatusMap(106, EncodableValue(0), "failured"));
  // An amount the stock cannot make exactly: no 1s or 5s left.
  ASSERT_EQ(till.Sim("stock 1:0,5:0")["status"], 0);
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(3)}})),
            StatusMap(201, EncodableValue(3), "failured"));
  // An empty exit after all five refusals shows that none of them paid out a part before giving
  // up.
  EXPECT_EQ(ValueOf(till.Sim("state")["exit"]), 0);
  // 6000 from one 5000 and three 2000 is paid with the three 2000.
  ASSERT_EQ(till.Sim("stock 10:0,50:0,100:0,500:0,1000:0,2000:3,5000:1,10000:0")["status"], 0);
  // Taking the largest note first would fail here: after the 5000 there is nothing left to make
  // 1000 with, as every denomination below 2000 is at zero.
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(6000)}})),
            StatusMap(0, EncodableValue(6000), "success"));
  EXPECT_EQ(till.Sim("state")["exit"],
            "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:3,5000:0,10000:0");
  EXPECT_NE(till.Sim("state")["stock"], stock);
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

TEST(Till, ARepaidDepositGoesBackThroughTheExit) {
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  const std::string stock = till.Sim("state")["stock"];
  ASSERT_EQ(till.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Sim("insert 5000:1,1000:1,100:3")["status"], 0);
  EXPECT_EQ(till.Call(catalogue::kFixDeposit), Integer(0));
  // 5000 + 1000 + 3 x 100 = 6300, counted as held before the repayment and, from the exit, after
  // it.
  EXPECT_EQ(till.MoneyHeld(), kFloat + 6300);
  EXPECT_EQ(till.Call(catalogue::kDepositRepay), Integer(0));
  const nlohmann::json state = till.Sim("state");
  // The stock is just as it was before the deposit, and the exit holds the same items that were
  // inserted, not an equal amount in other denominations.
  EXPECT_EQ(state["stock"], stock);
  EXPECT_EQ(state["exit"], "1:0,5:0,10:0,50:0,100:3,500:0;1000:1,2000:0,5000:1,10000:0");
  EXPECT_EQ(state["depositStatus"], 2);
  EXPECT_EQ(till.MoneyHeld(), kFloat + 6300);
  ASSERT_EQ(till.Sim("take")["status"], 0);
  EXPECT_EQ(till.MoneyHeld(), kFloat);
  // Repaying with no deposit running is a wrong sequence.
  EXPECT_EQ(till.Call(catalogue::kDepositRepay), Integer(106));
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

TEST(Till, CollectAllEmptiesTheStockIntoTheCashBox) {
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  // Bill and Coin choose what is collected. With only Coin set, the notes stay, so the second call
  // finds just the notes left to move.
  EXPECT_EQ(till.Call(catalogue::kCollectAll,
                      Args({{"Bill", EncodableValue(0)}, {"Coin", EncodableValue(1)}})),
            Integer(0));
  EXPECT_EQ(
      till.Call(catalogue::kGetCashBalance),
      StatusMap(0, EncodableValue("1:0,5:0,10:0,50:0,100:0,500:0,1000:30,2000:5,5000:5,10000:3"),
                "success"));
  EXPECT_EQ(till.Call(catalogue::kCollectAll,
                      Args({{"Bill", EncodableValue(1)}, {"Coin", EncodableValue(1)}})),
            Integer(0));
  EXPECT_EQ(
      till.Call(catalogue::kGetCashBalance),
      StatusMap(0, EncodableValue("1:0,5:0,10:0,50:0,100:0,500:0,1000:0,2000:0,5000:0,10000:0"),
                "success"));
  const nlohmann::json state = till.Sim("state");
  EXPECT_EQ(ValueOf(state["cashbox"]), kFloat);
  EXPECT_EQ(state["deviceStatus"], 11);
  EXPECT_EQ(till.MoneyHeld(), kFloat);
  // The device told the app what it collected, and that it is empty.
  ASSERT_TRUE(till.PumpUntil([&] { return till.Sent("DirectIOEvent").size() >= 2; }));
  // One event per collection, each with its own amount: 17250 in coins, then 95000 in notes. The
  // single 11 belongs to the stock being wholly empty; running out of coins alone sent none.
  EXPECT_EQ(till.Sent("DirectIOEvent"), std::vector<int32_t>({17250, 95000}));
  EXPECT_EQ(till.Sent("StatusUpdateEvent"), std::vector<int32_t>({11}));
  // With the cash box out, nothing can be collected: the extended code is the simulator's own.
  ASSERT_EQ(till.Sim("stock 1000:10")["status"], 0);
  ASSERT_EQ(till.Sim("cashbox open")["status"], 0);
  EXPECT_EQ(till.Call(catalogue::kCollectAll,
                      Args({{"Bill", EncodableValue(1)}, {"Coin", EncodableValue(0)}})),
            Integer(114));
  EXPECT_EQ(ValueOf(till.Sim("state")["stock"]), 10000);
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

}  // namespace
}  // namespace end_to_end
