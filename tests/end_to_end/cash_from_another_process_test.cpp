// A till waiting in a deposit gets its cash from another process: `torvane sim insert` reaches
// the simulator inside the app through its pipe, and the app side gets each DataEvent with the
// amount so far, as from a person at the device; the money is kept.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "method_catalogue.h"
#include "till_session.h"
#include "torvane_run.h"

namespace end_to_end {
namespace {

using flutter::EncodableValue;

TEST(CashFromAnotherProcess, ReachesTheAppsDepositAsDataEvents) {
  TillSession till;
  ASSERT_EQ(till.Call(catalogue::kOpenCashChanger), StatusMap(0, EncodableValue(0), "success"));
  const long long held = till.MoneyHeld();
  ASSERT_EQ(till.Call(catalogue::kStartDeposit), StatusMap(0, EncodableValue(0), "success"));

  // The other process runs while this thread, the app's platform thread, goes on pumping.
  torvane_cli_test::RunResult inserted;
  std::atomic<bool> done{false};
  std::thread other([&] {
    torvane_cli_test::RunOptions options;
    options.no_script = true;
    inserted = torvane_cli_test::RunTorvane(
        {L"sim", L"insert", L"1000:2,500:1", L"--pid", std::to_wstring(::GetCurrentProcessId()),
         L"--json"},
        "", options);
    done = true;
  });
  const bool delivered =
      till.PumpUntil([&] { return done && till.Sent("DataEvent").size() >= 3; });
  other.join();
  ASSERT_TRUE(inserted.finished);
  EXPECT_EQ(inserted.exit_code, 0u) << inserted.out << inserted.err;
  EXPECT_EQ(inserted.out_lines, std::vector<std::string>({R"({"sim":"insert","ok":true})"}));
  ASSERT_TRUE(delivered);
  EXPECT_EQ(till.Sent("DataEvent"), std::vector<int32_t>({1000, 2000, 2500}));
  EXPECT_TRUE(till.AllSentFromThisThread());
  EXPECT_EQ(till.MoneyHeld(), held + 2500);

  EXPECT_EQ(till.Call(catalogue::kFixDeposit), Integer(0));
  EXPECT_EQ(till.Call(catalogue::kEndDeposit, Args({{"end_deposit", EncodableValue(2)}})),
            Integer(0));
  EXPECT_EQ(till.MoneyHeld(), held + 2500);
  // Kept by the device: nothing left in the escrow, nothing at the exit.
  const nlohmann::json state = till.Sim("state");
  EXPECT_EQ(ValueOf(state["escrow"]), 0);
  EXPECT_EQ(ValueOf(state["exit"]), 0);
  EXPECT_EQ(ValueOf(state["stock"]) + ValueOf(state["cashbox"]), held + 2500);
  EXPECT_EQ(till.Call(catalogue::kCloseCashChanger), Integer(0));
}

}  // namespace
}  // namespace end_to_end
