// The device's events through the plugin to the app: every inserted item's DataEvent with the
// deposit's amount at that item, in order, whether the simulator fires from the platform thread's
// message queue or from its worker thread; and status updates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "cash_changer_sim.h"
#include "method_catalogue.h"
#include "till_session.h"

namespace end_to_end {
namespace {

using flutter::EncodableValue;
using ::testing::ElementsAre;

// Each test body runs once per source of events: the parameter goes straight into TillSession as
// its activation options, and the rest is the same for both. Sim requests play the person at the
// device, Call plays the app, and Sent lists what the plugin passed on. An event may arrive after
// the request that caused it has answered, so the tests pump up to a count before comparing the
// whole list.
class Events : public ::testing::TestWithParam<DWORD> {};

TEST_P(Events, EveryItemsDataEventReachesTheAppInOrder) {
  TillSession till(GetParam());
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Sim("insert 1000:2,500:1")["status"], 0);
  // The amounts are running totals, not item values: 1000, 1000 and 500 give 1000, 2000 and 2500.
  // Waiting for at least three and then matching exactly three also catches a surplus event.
  ASSERT_TRUE(till.PumpUntil([&] { return till.Sent("DataEvent").size() >= 3; }))
      << "DataEvents that reached the app: " << till.Sent("DataEvent").size();
  EXPECT_THAT(till.Sent("DataEvent"), ElementsAre(1000, 2000, 2500));
  // More cash while the app is handling the first.
  ASSERT_EQ(till.Sim("insert 100:1,5000:1")["status"], 0);
  ASSERT_EQ(till.Sim("insert 10:2")["status"], 0);
  // Sent still holds the first three, so the wait is for seven in all; the totals go on from 2500
  // through 2600 and 7600 to 7610 and 7620.
  ASSERT_TRUE(till.PumpUntil([&] { return till.Sent("DataEvent").size() >= 7; }));
  EXPECT_THAT(till.Sent("DataEvent"), ElementsAre(1000, 2000, 2500, 2600, 7600, 7610, 7620));
  EXPECT_TRUE(till.AllSentFromThisThread());
  EXPECT_EQ(till.Call(catalogue::kDepositAmount), Integer(7620));
  EXPECT_EQ(till.Call(catalogue::kEndDeposit, Args({{"end_deposit", EncodableValue(2)}})),
            Integer(0));
  EXPECT_EQ(till.MoneyHeld(), 112250 + 7620);
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

TEST_P(Events, StatusUpdatesReachTheAppAndAJamStopsThePayingOut) {
  TillSession till(GetParam());
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  ASSERT_EQ(till.Sim("jam")["status"], 0);
  ASSERT_TRUE(till.PumpUntil([&] { return !till.Sent("StatusUpdateEvent").empty(); }));
  EXPECT_EQ(till.Call(catalogue::kCheckChangerStatus), Integer(111));
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(500)}})),
            StatusMap(111, EncodableValue(500), "failured"));
  ASSERT_EQ(till.Sim("clear")["status"], 0);
  ASSERT_EQ(till.Sim("stock 10000:1")["status"], 0);
  ASSERT_TRUE(till.PumpUntil([&] { return till.Sent("StatusUpdateEvent").size() >= 3; }));
  // 31 comes from the jam, 32 from clearing it and 12 from setting the 10000s to one. The 12 does
  // not stop the device: the status check answers 0 and the 500 is paid.
  EXPECT_THAT(till.Sent("StatusUpdateEvent"), ElementsAre(31, 32, 12));
  EXPECT_EQ(till.Call(catalogue::kCheckChangerStatus), Integer(0));
  EXPECT_EQ(till.Call(catalogue::kDispenseChange, Args({{"dispense", EncodableValue(500)}})),
            StatusMap(0, EncodableValue(500), "success"));
  EXPECT_TRUE(till.AllSentFromThisThread());
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

INSTANTIATE_TEST_SUITE_P(FromTheMessageQueueAndFromTheWorker, Events,
                         ::testing::Values(DWORD{0}, DWORD{CASH_CHANGER_SIM_WORKER_EVENTS}),
                         [](const ::testing::TestParamInfo<DWORD>& param) {
                           return param.param == 0 ? std::string("MessageQueue")
                                                  : std::string("WorkerThread");
                         });

}  // namespace
}  // namespace end_to_end
