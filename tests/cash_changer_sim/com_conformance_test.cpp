// The simulated control as a conforming control, seen through IDispatch by name as an app sees
// it: every member of the current control there, real-time deposit data, exit texts, a pause,
// cash refused while disabled, ClearInput, E_CLAIMED, PowerNotify and the greedy change-maker.
#include <windows.h>
#include <oleauto.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "sim_com_support.h"

namespace sim_test {
namespace {

using fake::DispArgs;
using fake::Outcome;
using ::testing::HasSubstr;

constexpr DISPID kData = 1;

TEST(SimConformance, EveryMemberOfTheCurrentControlResolvesByNameAndAnswers) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  struct Case {
    const wchar_t* name;
    DISPID dispid;  // 0: not numbered by the control's facts, any of its own
    VARTYPE type;   // of a property's value
  };
  const Case properties[] = {
      {L"CapRealTimeData", 90, VT_BOOL},       {L"CurrentService", 91, VT_I4},
      {L"RealTimeDataEnabled", 92, VT_BOOL},   {L"ServiceCount", 93, VT_I4},
      {L"ServiceIndex", 94, VT_I4},            {L"CapJamSensor", 89, VT_BOOL},
      {L"CapStatisticsReporting", 0, VT_BOOL}, {L"CapUpdateStatistics", 0, VT_BOOL},
      {L"CapCompareFirmwareVersion", 0, VT_BOOL}, {L"CapUpdateFirmware", 0, VT_BOOL},
      {L"BinaryConversion", 0, VT_I4},         {L"PowerNotify", 20, VT_I4},
      {L"DataCount", 15, VT_I4},               {L"ServiceObjectVersion", 0, VT_I4},
  };
  // Gathers the DISPIDs of properties and methods together, so that a method using a property's
  // number would show up in the check for duplicates.
  std::vector<DISPID> seen;
  for (const Case& c : properties) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    const DISPID id = fake::IdOfName(control.get(), c.name);
    ASSERT_NE(id, DISPID_UNKNOWN);
    if (c.dispid != 0) {
      EXPECT_EQ(id, c.dispid);
    }
    seen.push_back(id);
    Outcome read = fake::GetProperty(control.get(), c.name);
    ASSERT_EQ(read.hr, S_OK);
    EXPECT_EQ(read.result.vt(), c.type);
  }
  for (const wchar_t* method : {L"ResetStatistics", L"RetrieveStatistics", L"UpdateStatistics",
                                L"CompareFirmwareVersion", L"UpdateFirmware"}) {
    const DISPID id = fake::IdOfName(control.get(), method);
    EXPECT_NE(id, DISPID_UNKNOWN);
    seen.push_back(id);
  }
  // adjacent_find sees only equal neighbours, so the ids are sorted first: 90, 15, 90 would pass
  // unsorted, but as 15, 90, 90 it is caught.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end()) << "a DISPID twice";
  // What the device can do, and what it lacks.
  EXPECT_TRUE(control.Bool(L"CapRealTimeData"));
  EXPECT_FALSE(control.Bool(L"CapStatisticsReporting"));
  EXPECT_FALSE(control.Bool(L"CapUpdateStatistics"));
  EXPECT_FALSE(control.Bool(L"CapCompareFirmwareVersion"));
  EXPECT_FALSE(control.Bool(L"CapUpdateFirmware"));
  EXPECT_EQ(control.Long(L"CurrentService"), 0);
  EXPECT_EQ(control.Long(L"ServiceCount"), 0);
  EXPECT_EQ(control.Long(L"ServiceIndex"), 0);
}

// A refused call must still take its arguments as declared and leave in/out values alone. The
// mismatch checks go through fake::CallMethod, because a wrong type shows in the HRESULT and not
// in a result code.
TEST(SimConformance, TheUnsupportedMethodsTakeTheirStandardArgumentsAndAnswerIllegal) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  BSTR statistics = ::SysAllocString(L"<statistics/>");
  long result = 5;
  EXPECT_EQ(control.Call(L"ResetStatistics", std::move(DispArgs().Bstr(L"U_"))), 106);
  EXPECT_EQ(control.Call(L"RetrieveStatistics", std::move(DispArgs().BstrRef(&statistics))), 106);
  EXPECT_EQ(std::wstring(statistics), L"<statistics/>") << "the in/out text is left as it came";
  EXPECT_EQ(control.Call(L"UpdateStatistics", std::move(DispArgs().Bstr(L"U_=0"))), 106);
  EXPECT_EQ(control.Call(L"CompareFirmwareVersion",
                         std::move(DispArgs().Bstr(L"C:\\fw.bin").LongRef(&result))),
            106);
  EXPECT_EQ(result, 5);
  EXPECT_EQ(control.Call(L"UpdateFirmware", std::move(DispArgs().Bstr(L"C:\\fw.bin"))), 106);
  EXPECT_EQ(control.Long(L"ResultCode"), 106);
  // The in/out parameters are in/out: by value they are a type mismatch.
  EXPECT_EQ(fake::CallMethod(control.get(), L"RetrieveStatistics", DispArgs().Bstr(L"x")).hr,
            DISP_E_TYPEMISMATCH);
  EXPECT_EQ(fake::CallMethod(control.get(), L"CompareFirmwareVersion",
                             DispArgs().Bstr(L"x").Long(0))
                .hr,
            DISP_E_TYPEMISMATCH);
  ::SysFreeString(statistics);
  // Closed wins over unsupported: the same method that answered 106 while open answers 101 once
  // Close has succeeded.
  ASSERT_EQ(control.Call(L"Close"), 0);
  EXPECT_EQ(control.Call(L"UpdateFirmware", std::move(DispArgs().Bstr(L"f"))), 101);
}

// A sink that reads DepositAmount in each DataEvent and takes the next, as the plugin does.
struct AmountReader {
  // The handler holds a reference to control and a pointer to this reader, so the reader must be
  // declared after the control and stay where it was built. The handler is set before Advise, so
  // no event can reach a sink without it.
  explicit AmountReader(Control& control) : sink(new RecordingSink()) {
    sink->on_event = [this, &control](const SeenEvent& event) {
      if (event.id != kData) return;
      amounts.push_back(control.Long(L"DepositAmount"));
      // A control clears DataEventEnabled when it fires a DataEvent, so without this line a wait
      // for two or more amounts would run out.
      control.PutBool(L"DataEventEnabled", true);
    };
    cookie = Advise(control.get(), sink);
    owner = &control;
  }
  // Disconnecting comes first, because an event delivered later would write to amounts after it is
  // gone. Release then gives up the reference that came with new.
  ~AmountReader() {
    Unadvise(owner->get(), cookie);
    sink->Release();
  }
  RecordingSink* sink;
  DWORD cookie = 0;
  Control* owner = nullptr;
  std::vector<long> amounts;
};

// Three pieces give three events, but with real-time data off both the amount and the counts stay
// at zero while the deposit runs. FixDeposit then brings the amount to 2 x 1000 + 500 = 2500.
TEST(SimConformance, WithoutRealTimeDataEachDataEventReadsZeroUntilFixDeposit) {
  ScopedActivation activation;
  ASSERT_EQ(Sim("realtime off")["status"], 0);
  Control control;
  control.OpenAsThePluginDoes();
  EXPECT_FALSE(control.Bool(L"RealTimeDataEnabled"));
  AmountReader reader(control);
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  ASSERT_EQ(Sim("insert 1000:2,500:1")["status"], 0);
  ASSERT_TRUE(PumpUntil([&] { return reader.amounts.size() >= 3; }));
  EXPECT_EQ(reader.amounts, std::vector<long>({0, 0, 0}));
  EXPECT_EQ(control.Text(L"DepositCounts"),
            L"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0");
  ASSERT_EQ(control.Call(L"FixDeposit"), 0);
  EXPECT_EQ(control.Long(L"DepositAmount"), 2500);
  ASSERT_EQ(control.Call(L"EndDeposit", std::move(DispArgs().Long(2))), 0);
  // Set on, it holds from the next deposit.
  control.PutBool(L"RealTimeDataEnabled", true);
  EXPECT_EQ(control.Long(L"ResultCode"), 0);
  // The three zeros of the first deposit would satisfy the wait for two at once, so the list is
  // emptied before the next deposit begins.
  reader.amounts.clear();
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  ASSERT_EQ(Sim("insert 100:2")["status"], 0);
  ASSERT_TRUE(PumpUntil([&] { return reader.amounts.size() >= 2; }));
  EXPECT_EQ(reader.amounts, std::vector<long>({100, 200}));
}

// Coins stand before the semicolon and bills after it. "1000:1" and "10000:9" have no semicolon,
// so they name bills in the coin part; ";100:1" names a coin in the bill part; the last two name
// one denomination twice, a coin in the first and a bill in the second. Each text is refused by
// all three calls, and the stock must come out unchanged.
TEST(SimConformance, ATextNotValidForTheExitAnswersIllegal) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  const std::string stock = Sim("state")["stock"];
  for (const wchar_t* text : {L"1000:1", L"10000:9", L";100:1", L"10:1,10:1;", L"10:1;1000:1,1000:1"}) {
    SCOPED_TRACE(std::string(text, text + wcslen(text)));
    EXPECT_EQ(control.Call(L"DispenseCash", std::move(DispArgs().Bstr(text))), 106);
    EXPECT_EQ(control.Call(L"AdjustCashCounts", std::move(DispArgs().Bstr(text))), 106);
    long data = 0;
    std::wstring string = text;
    EXPECT_EQ(control.DirectIO(29, &data, &string), 106);
  }
  EXPECT_EQ(Sim("state")["stock"], stock);
  // Well formed this time, with the bill after the semicolon, but the starting float has only
  // three 10000s. A shortage answers 114 with 201, apart from the 106 of a bad text.
  EXPECT_EQ(control.Call(L"DispenseCash", std::move(DispArgs().Bstr(L";10000:9"))), 114);
  EXPECT_EQ(control.Long(L"ResultCodeExtended"), 201);
  EXPECT_EQ(control.Call(L"DispenseCash", std::move(DispArgs().Bstr(L"10:1;1000:1"))), 0);
}

TEST(SimConformance, APauseBringsTheDepositDataUpToDate) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  control.PutBool(L"FreezeEvents", true);
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  ASSERT_EQ(Sim("insert 1000:2,500:1")["status"], 0);
  EXPECT_EQ(control.Long(L"DepositAmount"), 1000) << "the first counted, the others waiting";
  // The pause counts the waiting pieces although events are still frozen: 1000 grows to 1000 +
  // 1000 + 500 = 2500.
  ASSERT_EQ(control.Call(L"PauseDeposit", std::move(DispArgs().Long(11))), 0);
  EXPECT_EQ(control.Long(L"DepositAmount"), 2500);
  EXPECT_EQ(control.Text(L"DepositCounts"),
            L"1:0,5:0,10:0,50:0,100:0,500:1;1000:2,2000:0,5000:0,10000:0");
}

TEST(SimConformance, CashInsertedWhileDisabledIsRefusedAndFiresNothing) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  RecordingSink* sink = new RecordingSink();
  const DWORD cookie = Advise(control.get(), sink);
  // The deposit is begun before the device is disabled, so that the refusal comes from the
  // disabling and not from a missing deposit.
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  control.PutBool(L"DeviceEnabled", false);
  const nlohmann::json refused = Sim("insert 1000:1");
  EXPECT_EQ(refused["status"], 1);
  EXPECT_THAT(refused["error"].get<std::string>(), HasSubstr("not enabled"));
  // An event queued by mistake would be delivered here; without pumping, the empty list would
  // prove nothing.
  PumpWaiting();
  EXPECT_TRUE(sink->Events().empty());
  EXPECT_EQ(ValueOf(Sim("state")["escrow"]), 0);
  control.PutBool(L"DeviceEnabled", true);
  ASSERT_EQ(Sim("insert 1000:1")["status"], 0);
  ASSERT_TRUE(PumpUntil([&] { return !sink->Events().empty(); }));
  EXPECT_EQ(control.Long(L"DepositAmount"), 1000);
  Unadvise(control.get(), cookie);
  sink->Release();
}

TEST(SimConformance, ClearInputLeavesNoDataEventToCome) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  RecordingSink* sink = new RecordingSink();
  const DWORD cookie = Advise(control.get(), sink);
  // Freezing splits the two pieces: the 1000 is counted and its event queued, giving a DataCount
  // of 1, while the 500 waits uncounted. ClearInput has to deal with both.
  control.PutBool(L"FreezeEvents", true);
  ASSERT_EQ(control.Call(L"BeginDeposit"), 0);
  ASSERT_EQ(Sim("insert 1000:1,500:1")["status"], 0);
  EXPECT_EQ(control.Long(L"DataCount"), 1);
  ASSERT_EQ(control.Call(L"ClearInput"), 0);
  EXPECT_EQ(control.Long(L"DataCount"), 0);
  // Both gates for events are opened before the check, so an empty list means the queue was
  // cleared and not merely held back.
  control.PutBool(L"FreezeEvents", false);
  control.PutBool(L"DataEventEnabled", true);
  for (int round = 0; round < 5; ++round) PumpWaiting();
  EXPECT_TRUE(sink->Events().empty());
  EXPECT_EQ(ValueOf(Sim("state")["exit"]), 500) << "the item still waiting is given back";
  Unadvise(control.get(), cookie);
  sink->Release();
}

// While holder has the claim, the calls by other answer 102. Once holder releases it, ClearInput
// and BeginDeposit answer 103, because now nobody has it. At no point does other claim the device
// itself.
TEST(SimConformance, ACallThatNeedsTheClaimTellsAnotherInstancesClaimFromNone) {
  ScopedActivation activation;
  Control holder;
  Control other;
  holder.OpenAsThePluginDoes();
  ASSERT_EQ(other.Call(L"Open", std::move(DispArgs().Bstr(L"CashChanger"))), 0);
  other.PutBool(L"DeviceEnabled", true);
  EXPECT_EQ(other.Long(L"ResultCode"), 102);
  EXPECT_EQ(other.Call(L"ClearInput"), 102);
  long data = 0;
  std::wstring text;
  EXPECT_EQ(other.DirectIO(10, &data, &text), 102);
  EXPECT_EQ(other.Call(L"BeginDeposit"), 102);
  EXPECT_EQ(other.Call(L"DispenseChange", std::move(DispArgs().Long(100))), 102);
  EXPECT_EQ(holder.Call(L"ReleaseDevice"), 0);
  EXPECT_EQ(other.Call(L"ClearInput"), 103);
  EXPECT_EQ(other.Call(L"BeginDeposit"), 103);
  EXPECT_EQ(other.Call(L"ReleaseDevice"), 106) << "releasing a claim not held stays E_ILLEGAL";
}

// The two conditions are checked apart: while enabled even 0 is refused, and while disabled 1 is
// still refused, so 0 on a disabled device is the one put accepted here.
TEST(SimConformance, PowerNotifyIsSetOnlyWhileDisabled) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  for (const long value : {0L, 1L}) {
    control.Put(L"PowerNotify", value);
    EXPECT_EQ(control.Long(L"ResultCode"), 106) << "enabled, " << value;
  }
  control.PutBool(L"DeviceEnabled", false);
  control.Put(L"PowerNotify", 1);
  EXPECT_EQ(control.Long(L"ResultCode"), 106);
  control.Put(L"PowerNotify", 0);
  EXPECT_EQ(control.Long(L"ResultCode"), 0);
}

// The stock holds 5000 x 1 and 2000 x 3. Greedy takes the 5000, is left with 1000 that no piece
// pays, and answers 114 with 201; the full search pays 2000 x 3.
TEST(SimConformance, TheGreedyChangeMakerReaches201WhereTheFullSearchPays) {
  ScopedActivation activation;
  Control control;
  control.OpenAsThePluginDoes();
  ASSERT_EQ(Sim("stock 1:0,5:0,10:0,50:0,100:0,500:0,1000:0,2000:3,5000:1,10000:0")["status"], 0);
  ASSERT_EQ(Sim("change greedy")["status"], 0);
  EXPECT_EQ(Sim("state")["change"], "greedy");
  EXPECT_EQ(control.Call(L"DispenseChange", std::move(DispArgs().Long(6000))), 114);
  EXPECT_EQ(control.Long(L"ResultCodeExtended"), 201);
  ASSERT_EQ(Sim("change full")["status"], 0);
  // This also shows that the failed greedy attempt took nothing, since all three 2000s must still
  // be in stock.
  EXPECT_EQ(control.Call(L"DispenseChange", std::move(DispArgs().Long(6000))), 0);
}

}  // namespace
}  // namespace sim_test
