// The plugin's vendor DirectIO methods against the simulated cash changer (the status and supply
// texts, supply, the outside-sale operations, the reset), and every method of a device that
// nobody has claimed, answered with the device's own state errors.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "method_catalogue.h"
#include "till_session.h"

namespace end_to_end {
namespace {

using engine_driver::MethodReply;
using flutter::EncodableValue;

// Exercises the calls a till makes outside an ordinary sale, and the shape each reply takes when
// the device refuses. Every test builds its own TillSession, which resets the device, so the
// literal 112250 is the money at the start of each. Sim requests set up the situation or inject a
// failure, Call makes the app's request, and the simulator's state or MoneyHeld then shows whether
// any cash moved. This constant is the supply count text with nothing supplied; a semicolon parts
// the coins from the notes.
const char kNoCash[] = "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0";

TEST(Maintenance, TheStatusTextIsTheDevicesOrTheOneATestSets) {
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  const EncodableValue data = Args({{"pData", EncodableValue(0)}});
  EXPECT_EQ(till.Call(catalogue::kChangerDiStatus, data),
            Text("device=ok full=ok deposit=end supply=off exit=empty cashbox=in"));
  // Everything after the request's name is the text, spaces included, and it replaces the composed
  // status as a whole.
  ASSERT_EQ(till.Sim("status-text Coin hopper 3 low")["status"], 0);
  EXPECT_EQ(till.Call(catalogue::kChangerDiStatus, data), Text("Coin hopper 3 low"));
  // With no text the request drops the override. Without this step the cash box change below would
  // stay hidden behind the fixed text.
  ASSERT_EQ(till.Sim("status-text")["status"], 0);
  ASSERT_EQ(till.Sim("cashbox open")["status"], 0);
  // Only the last field differs from the first reading: an open cash box leaves device=ok as it
  // was.
  EXPECT_EQ(till.Call(catalogue::kChangerDiStatus, data),
            Text("device=ok full=ok deposit=end supply=off exit=empty cashbox=out"));
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

TEST(Maintenance, SupplyFillsTheStockAndItsCountsAreReadAndCleared) {
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  const EncodableValue data = Args({{"pData", EncodableValue(0)}});
  EXPECT_EQ(till.Call(catalogue::kSupplyCounts, data),
            StatusMap(0, EncodableValue(kNoCash), "success"));
  EXPECT_EQ(till.Call(catalogue::kStartSupply), Integer(0));
  EXPECT_EQ(till.Call(catalogue::kStartSupply), Integer(106)) << "already supplying";
  ASSERT_EQ(till.Sim("insert 1000:3,100:5")["status"], 0);
  // Cash put in while supplying counts as held at once: 3 x 1000 + 5 x 100 = 3500.
  EXPECT_EQ(till.MoneyHeld(), 112250 + 3500);
  EXPECT_EQ(
      till.Call(catalogue::kSupplyCounts, data),
      StatusMap(0, EncodableValue("1:0,5:0,10:0,50:0,100:5,500:0;1000:3,2000:0,5000:0,10000:0"),
                "success"));
  // A supply is reported as one DirectIOEvent with the total of the insert, unlike a deposit,
  // which sends a DataEvent per item.
  ASSERT_TRUE(till.PumpUntil([&] { return !till.Sent("DirectIOEvent").empty(); }));
  EXPECT_EQ(till.Sent("DirectIOEvent"), std::vector<int32_t>({3500}));
  EXPECT_EQ(till.Call(catalogue::kCountClear), Integer(0));
  EXPECT_EQ(till.Call(catalogue::kSupplyCounts, data),
            StatusMap(0, EncodableValue(kNoCash), "success"));
  // The reset ends supply mode.
  EXPECT_EQ(till.Call(catalogue::kReset), Integer(0));
  // The deposit is left running on purpose of the next check: closing answers 0 even in the middle
  // of one.
  EXPECT_EQ(till.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

TEST(Maintenance, OutsideASaleTheDevicePaysOutAndTakesCashAndGivesItBack) {
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  EXPECT_EQ(till.Call(catalogue::kDispenseChangeOutside, Args({{"count", EncodableValue(1500)}})),
            Integer(0));
  // 900000 is more than the whole float, so the answer is 201 and nothing is paid.
  EXPECT_EQ(till.Call(catalogue::kDispenseChangeOutside, Args({{"count", EncodableValue(900000)}})),
            Integer(201));
  EXPECT_EQ(till.Call(catalogue::kDispenseCashOutside,
                      Args({{"cashInfo", EncodableValue("10:3;2000:1")}})),
            Integer(0));
  // There is no 7 among the denominations, so the request itself is refused with 106, whatever the
  // stock holds.
  EXPECT_EQ(till.Call(catalogue::kDispenseCashOutside, Args({{"cashInfo", EncodableValue("7:1")}})),
            Integer(106));
  // Only the two accepted payouts are in the exit: 1500, and 3 x 10 + 1 x 2000 = 2030. The refused
  // ones left nothing there.
  EXPECT_EQ(ValueOf(till.Sim("state")["exit"]), 1500 + 2030);
  EXPECT_EQ(till.Call(catalogue::kBeginCashReturn), Integer(106)) << "no deposit to give back";
  EXPECT_EQ(till.Call(catalogue::kBeginDepositOutside), Integer(0));
  EXPECT_EQ(till.Sim("state")["depositStatus"], 1);
  ASSERT_EQ(till.Sim("insert 10000:1")["status"], 0);
  EXPECT_EQ(till.Call(catalogue::kBeginCashReturn), Integer(0));
  const nlohmann::json state = till.Sim("state");
  EXPECT_EQ(state["depositStatus"], 2);
  EXPECT_EQ(ValueOf(state["exit"]), 1500 + 2030 + 10000);
  // The payouts do not lower this figure, because MoneyHeld counts the exit until the cash is
  // taken; only the inserted 10000 is added.
  EXPECT_EQ(till.MoneyHeld(), 112250 + 10000);
  ASSERT_TRUE(till.PumpUntil([&] { return !till.Sent("DirectIOEvent").empty(); }));
  EXPECT_EQ(till.Sent("DirectIOEvent"), std::vector<int32_t>({10000}));
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

TEST(Maintenance, AClosedDeviceAnswersItsMethodsWithItsStateError) {
  TillSession till;
  // The device was never opened, so each call answers 101, but in its own form: a status map with
  // a message, or a bare integer. A failed balance carries 0 as its value, while a failed dispense
  // repeats the amount asked for.
  EXPECT_EQ(till.Call(catalogue::kGetCashBalance),
            StatusMap(101, EncodableValue(0), "ReadCashCounts failed with code: 101"));
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(1000)}})),
            StatusMap(101, EncodableValue(1000), "failured"));
  EXPECT_EQ(till.Call(catalogue::kStartDeposit), StatusMap(101, EncodableValue(0), "failured"));
  EXPECT_EQ(till.Call(catalogue::kFixDeposit), Integer(101));
  EXPECT_EQ(till.Call(catalogue::kCheckChangerStatus), Integer(101));
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(101));
}

TEST(Maintenance, AnOpenDeviceClaimedByNobodyAnswersItsMethodsWithNotClaimed) {
  TillSession till;
  // The injected 112 hits the claim made inside the open call, after the control itself has
  // opened. That leaves the state this test needs: open, but not claimed.
  ASSERT_EQ(till.Sim("fail ClaimDevice 112")["status"], 0);
  EXPECT_EQ(till.Call(catalogue::kOpenCashChanger),
            StatusMap(112, EncodableValue(0), "ClaimDevice 失败"));
  nlohmann::json state = till.Sim("state");
  EXPECT_EQ(state["state"], "open");
  EXPECT_EQ(state["claimed"], false);
  const long long money = till.MoneyHeld();
  EXPECT_EQ(till.Call(catalogue::kGetCashBalance),
            StatusMap(103, EncodableValue(0), "ReadCashCounts failed with code: 103"));
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(1000)}})),
            StatusMap(103, EncodableValue(1000), "failured"));
  EXPECT_EQ(till.Call(catalogue::kDispenseCash, Args({{"cashCounts", EncodableValue(";1000:1")}})),
            StatusMap(103, EncodableValue(";1000:1"), "failured"));
  EXPECT_EQ(till.Call(catalogue::kStartDeposit), StatusMap(103, EncodableValue(0), "failured"));
  EXPECT_EQ(till.Call(catalogue::kFixDeposit), Integer(103));
  // The deposit amount has no room for an error code in its reply, so a failure shows as -1
  // instead of 103.
  EXPECT_EQ(till.Call(catalogue::kDepositAmount), Integer(-1));
  EXPECT_EQ(till.Call(catalogue::kCheckChangerStatus), Integer(103));
  EXPECT_EQ(till.Call(catalogue::kCollectAll,
                      Args({{"Bill", EncodableValue(1)}, {"Coin", EncodableValue(1)}})),
            Integer(103));
  // The status text is answered with an error reply, while the supply counts below keep the status
  // map and put the integer 0 where the text would be.
  EXPECT_EQ(till.Call(catalogue::kChangerDiStatus, Args({{"pData", EncodableValue(0)}})),
            MethodReply::Error("Cash Changer Status no response"));
  EXPECT_EQ(till.Call(catalogue::kSupplyCounts, Args({{"pData", EncodableValue(0)}})),
            StatusMap(103, EncodableValue(0), "failured"));
  EXPECT_EQ(till.Call(catalogue::kDispenseChangeOutside, Args({{"count", EncodableValue(100)}})),
            Integer(103));
  EXPECT_EQ(till.MoneyHeld(), money);
  // The claim is free: opening again claims it.
  EXPECT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  // The injected failure was used up by the first claim, so the second open gets past "open" to
  // "enabled" with no request to clear it.
  EXPECT_EQ(till.Sim("state")["state"], "enabled");
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

TEST(Maintenance, AComFailureOfTheControlReachesTheAppAsOne) {
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  // With "com" the call fails with an HRESULT instead of returning a result code, and the app gets
  // an error reply rather than a status map. The detail is the same 32 bits read as signed,
  // -2147467259, hence the cast.
  ASSERT_EQ(till.Sim("fail DispenseChange com 0x80004005")["status"], 0);
  EXPECT_EQ(
      till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(100)}})),
      MethodReply::Error("com_error",
                         "DispenseChange failed: 0x80004005 Simulated failure of DispenseChange",
                         EncodableValue(static_cast<int32_t>(0x80004005))));
  // The same request succeeds now, since the injected failure applies to one call only.
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(100)}})),
            StatusMap(0, EncodableValue(100), "success"));
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

}  // namespace
}  // namespace end_to_end
