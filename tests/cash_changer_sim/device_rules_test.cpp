// The rules where a till app can tell a conforming control from a kind one: every member of the
// current control there, with what the device can do; exit texts checked as a device checks them;
// E_CLAIMED when another instance holds the claim; PowerNotify; the simpler change-maker.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "device_fixture.h"

namespace cash_changer_sim {
namespace {

// Holds the simulated device to tables of expected answers. A row is either plain data or a
// callable that puts one question to the device, and SCOPED_TRACE or a message names the row that
// failed. The first two tests query only the member list, by name and by DISPID. The others build
// a Device with one or two Instances, bring them to the state a rule is about, make the call, and
// read the outcome from its return value, from ResultCode or from a Snapshot. Where calls may
// change the device, each row gets a fresh one, so rows do not depend on their order.
struct MemberCase {
  const char* name;
  long dispid;
  MemberKind kind;
};

// The members of the control that the device category's facts number, with their DISPIDs.
TEST(Members, EveryNumberedMemberOfTheControlIsThereWithItsDispid) {
  using K = MemberKind;
  // The DISPIDs are spelled out as literals and not taken from the member list, so a renumbering
  // there fails here. A client that was compiled against these numbers calls by number and never
  // looks the name up again.
  const MemberCase cases[] = {
      {"CapPowerReporting", 12, K::kProperty},  {"CheckHealthText", 13, K::kProperty},
      {"Claimed", 14, K::kProperty},            {"DataCount", 15, K::kProperty},
      {"DataEventEnabled", 16, K::kReadWrite},  {"DeviceEnabled", 17, K::kReadWrite},
      {"FreezeEvents", 18, K::kReadWrite},      {"PowerNotify", 20, K::kReadWrite},
      {"PowerState", 21, K::kProperty},         {"ResultCode", 22, K::kProperty},
      {"ResultCodeExtended", 23, K::kProperty}, {"State", 24, K::kProperty},
      {"OpenResult", 49, K::kProperty},         {"AsyncMode", 50, K::kReadWrite},
      {"AsyncResultCode", 51, K::kProperty},    {"AsyncResultCodeExtended", 52, K::kProperty},
      {"CapDiscrepancy", 53, K::kProperty},     {"CapEmptySensor", 54, K::kProperty},
      {"CapFullSensor", 55, K::kProperty},      {"CapNearEmptySensor", 56, K::kProperty},
      {"CapNearFullSensor", 57, K::kProperty},  {"CurrencyCashList", 58, K::kProperty},
      {"CurrencyCode", 59, K::kReadWrite},      {"CurrencyCodeList", 60, K::kProperty},
      {"CurrentExit", 61, K::kReadWrite},       {"DeviceExits", 62, K::kProperty},
      {"DeviceStatus", 63, K::kProperty},       {"ExitCashList", 64, K::kProperty},
      {"FullStatus", 65, K::kProperty},         {"CapDeposit", 80, K::kProperty},
      {"CapDepositDataEvent", 81, K::kProperty}, {"CapPauseDeposit", 82, K::kProperty},
      {"CapRepayDeposit", 83, K::kProperty},    {"DepositAmount", 84, K::kProperty},
      {"DepositCashList", 85, K::kProperty},    {"DepositCodeList", 86, K::kProperty},
      {"DepositCounts", 87, K::kProperty},      {"DepositStatus", 88, K::kProperty},
      {"CapJamSensor", 89, K::kProperty},       {"CapRealTimeData", 90, K::kProperty},
      {"CurrentService", 91, K::kReadWrite},    {"RealTimeDataEnabled", 92, K::kReadWrite},
      {"ServiceCount", 93, K::kProperty},       {"ServiceIndex", 94, K::kProperty},
      {"CheckHealth", 31, K::kMethod},          {"ClaimDevice", 32, K::kMethod},
      {"ClearInput", 33, K::kMethod},           {"Close", 35, K::kMethod},
      {"DirectIO", 36, K::kMethod},             {"Open", 37, K::kMethod},
      {"ReleaseDevice", 38, K::kMethod},        {"DispenseCash", 70, K::kMethod},
      {"DispenseChange", 71, K::kMethod},       {"ReadCashCounts", 72, K::kMethod},
      {"BeginDeposit", 73, K::kMethod},         {"EndDeposit", 74, K::kMethod},
      {"FixDeposit", 75, K::kMethod},           {"PauseDeposit", 76, K::kMethod},
      {"AdjustCashCounts", 77, K::kMethod},
  };
  for (const MemberCase& c : cases) {
    SCOPED_TRACE(c.name);
    const MemberInfo* info = FindByName(c.name);
    // An ASSERT because the next two lines dereference the pointer. It leaves the whole test, so
    // the rows after a missing name are not looked at.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->dispid, c.dispid);
    // The kind also separates a property that can be set from one that can only be read:
    // CurrentExit has to be kReadWrite, DeviceExits kProperty.
    EXPECT_EQ(info->kind, c.kind);
  }
}

// The common members that the facts name without numbers: there, each with a DISPID of its own,
// and the methods with their standard parameters.
TEST(Members, TheCommonStatisticsAndFirmwareMembersAreThereWithTheirParameters) {
  using T = ValueType;
  struct Case {
    const char* name;
    MemberKind kind;
    ValueType type;
    std::vector<ValueType> params;
  };
  const Case cases[] = {
      {"ControlObjectDescription", MemberKind::kProperty, T::kString, {}},
      {"ControlObjectVersion", MemberKind::kProperty, T::kLong, {}},
      {"DeviceDescription", MemberKind::kProperty, T::kString, {}},
      {"DeviceName", MemberKind::kProperty, T::kString, {}},
      {"ServiceObjectDescription", MemberKind::kProperty, T::kString, {}},
      {"ServiceObjectVersion", MemberKind::kProperty, T::kLong, {}},
      {"BinaryConversion", MemberKind::kReadWrite, T::kLong, {}},
      {"CapCompareFirmwareVersion", MemberKind::kProperty, T::kBool, {}},
      {"CapStatisticsReporting", MemberKind::kProperty, T::kBool, {}},
      {"CapUpdateFirmware", MemberKind::kProperty, T::kBool, {}},
      {"CapUpdateStatistics", MemberKind::kProperty, T::kBool, {}},
      {"ResetStatistics", MemberKind::kMethod, T::kLong, {T::kString}},
      {"RetrieveStatistics", MemberKind::kMethod, T::kLong, {T::kStringRef}},
      {"UpdateStatistics", MemberKind::kMethod, T::kLong, {T::kString}},
      {"CompareFirmwareVersion", MemberKind::kMethod, T::kLong, {T::kString, T::kLongRef}},
      {"UpdateFirmware", MemberKind::kMethod, T::kLong, {T::kString}},
  };
  // Gathered once from the whole list, so that each row below can count how often its number
  // occurs among all members and not just among the rows of this table.
  std::vector<long> dispids;
  for (const MemberInfo& info : Members()) dispids.push_back(info.dispid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemberInfo* info = FindByName(c.name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->kind, c.kind);
    // Compares length, order and types at once: for CompareFirmwareVersion a list of kLongRef,
    // kString would fail just as a missing parameter would.
    EXPECT_EQ(info->params, c.params);
    // Only properties have their type compared; the kLong in the method rows is not looked at.
    if (c.kind != MemberKind::kMethod) {
      EXPECT_EQ(info->type, c.type);
    }
    // The count must be exactly 1. A 0 would mean that FindByName returned an entry that Members()
    // does not list, a 2 that two members share the number.
    EXPECT_EQ(std::count(dispids.begin(), dispids.end(), info->dispid), 1) << "its own DISPID";
    // Compares pointers, not contents: looking up by number must lead back to the very entry that
    // was found by name.
    EXPECT_EQ(FindByDispid(info->dispid), info);
  }
}

TEST(Members, ACapabilityReadsWhatTheDeviceCanDoAndWhatItLacksOnlyAnswers) {
  Device device;
  Instance till(device);
  till.Enable();
  struct Flag {
    Member member;
    bool value;
  };
  const Flag flags[] = {
      {Member::kCapRealTimeData, true},          {Member::kCapStatisticsReporting, false},
      {Member::kCapUpdateStatistics, false},     {Member::kCapCompareFirmwareVersion, false},
      {Member::kCapUpdateFirmware, false},       {Member::kCapDeposit, true},
      {Member::kCapDiscrepancy, false},
  };
  // EXPECT together with the member's name in the message lets the loop run on, so one run reports
  // each flag that differs.
  for (const Flag& flag : flags) {
    EXPECT_EQ(till.Bool(flag.member), flag.value) << Info(flag.member).name;
  }
  // These reads have to come before the Puts below, which change BinaryConversion from its
  // starting value 0 to 2.
  for (const Member member : {Member::kCurrentService, Member::kServiceCount,
                              Member::kServiceIndex, Member::kBinaryConversion}) {
    EXPECT_EQ(till.Long(member), 0) << Info(member).name;
  }
  // What the device lacks, it refuses; what it has one of, it keeps.
  for (const long service : {1L, -1L}) {
    // The outcome of a Put is read from ResultCode. The next call replaces that code, so each Put
    // is followed directly by its own read.
    device.Put(till.id(), Member::kCurrentService, service);
    EXPECT_EQ(till.Long(Member::kResultCode), kIllegal);
  }
  // 0 is the value the property already holds. Setting it again is accepted, unlike the neighbours
  // 1 and -1 tried above.
  device.Put(till.id(), Member::kCurrentService, 0L);
  EXPECT_EQ(till.Long(Member::kResultCode), kSuccess);
  device.Put(till.id(), Member::kBinaryConversion, 2L);
  EXPECT_EQ(till.Long(Member::kResultCode), kSuccess);
  EXPECT_EQ(till.Long(Member::kBinaryConversion), 2);
  // A refused value must not be stored: after the 3 the property still reads the 2 accepted before
  // it. Starting from 2 and not from 0 also shows that a refusal does not reset it.
  device.Put(till.id(), Member::kBinaryConversion, 3L);
  EXPECT_EQ(till.Long(Member::kResultCode), kIllegal);
  EXPECT_EQ(till.Long(Member::kBinaryConversion), 2);
}

// The statistics and firmware methods the device does not support: E_ILLEGAL in every state but
// closed.
TEST(Members, AnUnsupportedMethodAnswersIllegalOnceOpen) {
  Device device;
  Instance till(device);
  // Being closed outranks being unsupported: the same call that answers kIllegal from here on
  // answers kClosed before Open.
  EXPECT_EQ(device.UnsupportedMethod(till.id()), kClosed);
  ASSERT_EQ(device.Open(till.id(), "CashChanger"), kSuccess);
  EXPECT_EQ(device.UnsupportedMethod(till.id()), kIllegal);
  EXPECT_EQ(till.Long(Member::kResultCode), kIllegal);
  ASSERT_EQ(device.ClaimDevice(till.id(), 0), kSuccess);
  device.Put(till.id(), Member::kDeviceEnabled, true);
  // Besides checking the enable, this shows that ResultCode has gone back to success, so the
  // kIllegal read at the end must come from the second refused call and cannot be left over from
  // the first.
  ASSERT_EQ(till.Long(Member::kResultCode), kSuccess);
  EXPECT_EQ(device.UnsupportedMethod(till.id()), kIllegal);
  EXPECT_EQ(till.Long(Member::kResultCode), kIllegal);
}

// A cash-counts text given to the exit: coins before the ";", bills after it, each denomination
// once. Anything else is not valid for the exit (E_ILLEGAL), for each member that takes one.
TEST(ExitTexts, AreCheckedAsADeviceChecksThem) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Without a ";" the whole text counts as coins, so "500:1" is valid and "1000:1" is not.
  // ";100:1" fails the other way round, with a coin among the bills, and so does the 500 in
  // "10:1;1000:1,500:1". In "10:1,5:1,10:1" the two 10s are not neighbours, so a check that
  // compared each entry only with the one before it would miss the repeat.
  const Case cases[] = {
      {"10:2,100:1;1000:1", true}, {";1000:1", true},       {"500:1", true},
      {"500:1;", true},            {"1:1,5:1;2000:1,10000:1", true},
      {"1000:1", false},           {"10000:2", false},      {"100:1,1000:1", false},
      {";100:1", false},           {"10:1;1000:1,500:1", false},
      {"10:1,10:1;", false},       {";1000:1,1000:2", false}, {"10:1,5:1,10:1", false},
  };
  using Call = std::function<long(Device&, InstanceId, const char*)>;
  // The lambdas give three different members one signature. DirectIO returns a struct, of which
  // only the code is used; the other two return the code directly.
  const struct {
    const char* member;
    Call call;
  } members[] = {
      {"DispenseCash", [](Device& d, InstanceId id, const char* t) { return d.DispenseCash(id, t); }},
      {"DirectIO 29",
       [](Device& d, InstanceId id, const char* t) { return d.DirectIO(id, 29, 0, t).code; }},
      {"AdjustCashCounts",
       [](Device& d, InstanceId id, const char* t) { return d.AdjustCashCounts(id, t); }},
  };
  for (const auto& member : members) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(member.member) + " \"" + c.text + "\"");
      // A fresh device for each pair of member and text, 3 times 13 in all. An accepted text may
      // move cash, and the next row would then start from a different stock.
      Device device;
      Instance till(device);
      till.Enable();
      // Taken after Enable, so that only the call under test lies between this snapshot and the
      // comparison.
      const Snapshot before = device.State();
      EXPECT_EQ(member.call(device, till.id(), c.text), c.valid ? kSuccess : kIllegal);
      // Stock and exit are compared for refused texts only, since an accepted one may rightly
      // change them.
      if (!c.valid) {
        EXPECT_EQ(device.State().stock, before.stock) << "a refused text changes nothing";
        EXPECT_EQ(device.State().exit, before.exit);
      }
    }
  }
}

// A call that needs the claim: E_CLAIMED while another instance holds it, E_NOTCLAIMED while
// nobody does.
TEST(ClaimRefusals, TellAnotherInstancesClaimFromNone) {
  struct Case {
    const char* member;
    std::function<long(Device&, InstanceId)> call;
  };
  // Setting a property gives no code of its own to compare, so this reads ResultCode straight
  // after the Put and fits the same signature as the methods.
  const auto put_enabled = [](Device& d, InstanceId id) {
    d.Put(id, Member::kDeviceEnabled, true);
    return std::get<long>(d.Get(id, Member::kResultCode));
  };
  // FixDeposit, EndDeposit and PauseDeposit are called with no deposit begun and must still answer
  // with the claim error, so the claim has to be judged before the state of the deposit.
  const Case cases[] = {
      {"DeviceEnabled = true", put_enabled},
      {"ClearInput", [](Device& d, InstanceId id) { return d.ClearInput(id); }},
      {"DirectIO 10", [](Device& d, InstanceId id) { return d.DirectIO(id, 10, 0, "").code; }},
      {"DirectIO 9", [](Device& d, InstanceId id) { return d.DirectIO(id, 9, 1, "").code; }},
      {"DirectIO 27", [](Device& d, InstanceId id) { return d.DirectIO(id, 27, 0, "").code; }},
      {"CheckHealth", [](Device& d, InstanceId id) { return d.CheckHealth(id, 1); }},
      {"ReadCashCounts", [](Device& d, InstanceId id) { return d.ReadCashCounts(id).code; }},
      {"DispenseCash", [](Device& d, InstanceId id) { return d.DispenseCash(id, "1:1"); }},
      {"DispenseChange", [](Device& d, InstanceId id) { return d.DispenseChange(id, 100); }},
      {"BeginDeposit", [](Device& d, InstanceId id) { return d.BeginDeposit(id); }},
      {"FixDeposit", [](Device& d, InstanceId id) { return d.FixDeposit(id); }},
      {"EndDeposit", [](Device& d, InstanceId id) { return d.EndDeposit(id, 1); }},
      {"PauseDeposit", [](Device& d, InstanceId id) { return d.PauseDeposit(id, 11); }},
      {"AdjustCashCounts", [](Device& d, InstanceId id) { return d.AdjustCashCounts(id, "1:1"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    Device device;
    Instance holder(device);
    Instance other(device);
    holder.Enable();
    // The second instance is opened but not claimed. Left closed, it would answer kClosed and the
    // claim would never come into question.
    ASSERT_EQ(device.Open(other.id(), "CashChanger"), kSuccess);
    const Snapshot before = device.State();
    // The return value and the caller's own ResultCode must agree, here and again after the
    // release.
    EXPECT_EQ(c.call(device, other.id()), kClaimed);
    EXPECT_EQ(other.Long(Member::kResultCode), kClaimed);
    EXPECT_EQ(device.State().stock, before.stock);
    EXPECT_EQ(device.State().state, "enabled") << "the holder's state is untouched";
    // The holder releases while still enabled, without disabling first. From here nobody has the
    // claim, and the same call from the same instance must change its answer from kClaimed to
    // kNotClaimed.
    ASSERT_EQ(device.ReleaseDevice(holder.id()), kSuccess);
    EXPECT_EQ(c.call(device, other.id()), kNotClaimed);
    EXPECT_EQ(other.Long(Member::kResultCode), kNotClaimed);
  }
}

// PowerNotify is set only while the device is disabled, and only to 0 (no power reporting).
TEST(PowerNotify, IsSetOnlyWhileDisabledAndOnlyToDisabled) {
  struct Case {
    const char* name;
    bool enabled;
    long value;
    long code;
  };
  const Case cases[] = {
      {"disabled, 0", false, 0, kSuccess},   {"disabled, 1", false, 1, kIllegal},
      {"disabled, -1", false, -1, kIllegal}, {"enabled, 0", true, 0, kIllegal},
      {"enabled, 1", true, 1, kIllegal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    Instance till(device);
    // Each row starts enabled, and the disabled rows are switched off again afterwards. They
    // therefore test a device that was enabled before, not one that never was.
    till.Enable();
    if (!c.enabled) device.Put(till.id(), Member::kDeviceEnabled, false);
    device.Put(till.id(), Member::kPowerNotify, c.value);
    // The row "enabled, 0" is refused although 0 is the value already held: while the device is
    // enabled the state decides, not the value.
    EXPECT_EQ(till.Long(Member::kResultCode), c.code);
    // Holds for accepted and refused rows alike, because 0 is the only value that is ever accepted
    // in this table.
    EXPECT_EQ(till.Long(Member::kPowerNotify), 0);
  }
  Device device;
  Instance closed(device);
  // On an instance that was never opened even the 0 that a disabled device accepts ends in
  // kClosed.
  device.Put(closed.id(), Member::kPowerNotify, 0L);
  EXPECT_EQ(closed.Long(Member::kResultCode), kClosed);
}

// The simpler change-maker of many devices: largest first, never going back, so that a stock
// the full search pays from can answer 201.
TEST(ChangeMakers, TheGreedyOneReaches201WhereTheFullSearchPays) {
  struct Case {
    const char* name;
    ChangeMaker maker;
    long amount;
    long code;
    const char* exit;
  };
  // Each row starts from three 2000 bills and one 5000. For 6000 the greedy maker takes the 5000
  // first and is left with 1000, which nothing in the stock can pay; the full search finds 3 times
  // 2000. For 7000 the greedy way works, since 5000 leaves 2000.
  const Case cases[] = {
      {"full: 6000 as three 2000", ChangeMaker::kFull, 6000, kSuccess,
       "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:3,5000:0,10000:0"},
      {"greedy: the 5000 first, then stuck", ChangeMaker::kGreedy, 6000, kExtended,
       "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0"},
      {"greedy: 7000 as 5000 and 2000", ChangeMaker::kGreedy, 7000, kSuccess,
       "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:1,5000:1,10000:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    Instance till(device);
    till.Enable();
    // Nothing below 2000 is in stock. With a single 1000 the greedy maker could finish 6000 as
    // 5000 and 1000, and the two makers would no longer differ.
    ASSERT_EQ(device.SetStock(ItemsOf("1:0,5:0,10:0,50:0,100:0,500:0,1000:0,2000:3,5000:1,10000:0")),
              "");
    device.SetChangeMaker(c.maker);
    EXPECT_EQ(device.State().change, c.maker);
    EXPECT_EQ(device.DispenseChange(till.id(), c.amount), c.code);
    // The extended code carries a reason only when the result is kExtended; after a success it
    // must read 0.
    EXPECT_EQ(till.Long(Member::kResultCodeExtended), c.code == kExtended ? kOverDispense : 0);
    // In the row that fails, the exit must show zeros throughout: the 5000 that the greedy maker
    // chose first is not paid out as a part of the amount.
    EXPECT_EQ(device.State().exit, c.exit);
  }
  Device device;
  // Switched away from kFull first, so that the reset has something to undo.
  device.SetChangeMaker(ChangeMaker::kGreedy);
  device.Reset();
  EXPECT_EQ(device.State().change, ChangeMaker::kFull) << "reset brings the full search back";
}

}  // namespace
}  // namespace cash_changer_sim
