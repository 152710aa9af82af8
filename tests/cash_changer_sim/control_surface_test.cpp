// The control surface's answers: the JSON of each kind of answer, what an action does to the
// device, and that no input whatever breaks it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "device_fixture.h"
#include "method_catalogue.h"
#include "surface/control_surface.h"
#include "surface/request_parser.h"

namespace cash_changer_sim {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::json;

TEST(ControlSurface, StateAnswersTheMoneyAndTheStateInTheHeadersForm) {
  Device device;
  const SurfaceAnswer fresh = HandleRequest(device, "state");
  EXPECT_EQ(fresh.status, 0);
  EXPECT_EQ(fresh.json,
            "{\"sim\":\"state\","
            "\"stock\":\"1:50,5:40,10:50,50:30,100:50,500:20;1000:30,2000:5,5000:5,10000:3\","
            "\"escrow\":\"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0\","
            "\"exit\":\"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0\","
            "\"cashbox\":\"1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0\","
            "\"depositStatus\":2,\"deviceStatus\":0,\"state\":\"closed\",\"claimed\":false,"
            "\"realtime\":true,\"change\":\"full\",\"pump\":false}");
  Instance till(device);
  till.Enable();
  ASSERT_EQ(device.BeginDeposit(till.id()), kSuccess);
  EXPECT_EQ(HandleRequest(device, "insert 1000:1,500:2").status, 0);
  const Json state = Json::parse(HandleRequest(device, "state").json);
  EXPECT_EQ(state["escrow"], "1:0,5:0,10:0,50:0,100:0,500:2;1000:1,2000:0,5000:0,10000:0");
  EXPECT_EQ(state["depositStatus"], 1);
  EXPECT_EQ(state["state"], "enabled");
  EXPECT_EQ(state["claimed"], true);
}

TEST(ControlSurface, DoneAndRefusedAnswers) {
  Device device;
  EXPECT_EQ(HandleRequest(device, "jam").json, "{\"sim\":\"jam\",\"ok\":true}");
  // The jam lasts from one request to the next, so the same line that was done a moment ago is now
  // refused.
  const SurfaceAnswer again = HandleRequest(device, "jam");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.json,
            "{\"sim\":\"jam\",\"ok\":false,\"error\":\"the device is already jammed\"}");
  // Clearing comes first so that the insertion is refused for want of a deposit, not because of
  // the jam.
  ASSERT_EQ(HandleRequest(device, "clear").status, 0);
  const SurfaceAnswer insert = HandleRequest(device, "insert 1000:1");
  EXPECT_EQ(insert.status, 1);
  EXPECT_THAT(Json::parse(insert.json)["error"].get<std::string>(), HasSubstr("BeginDeposit"));
  // An unknown action is named by its first word alone: "dance now" comes back as "dance".
  const SurfaceAnswer unknown = HandleRequest(device, "dance now");
  EXPECT_EQ(Json::parse(unknown.json)["sim"], "dance");
}

TEST(ControlSurface, TakeAndEmptyTellWhatWasTaken) {
  Device device;
  Instance till(device);
  till.Enable();
  // The 1500 is paid as one 1000 and one 500, which leaves 19 of the 500 coins for the cash box
  // check further down.
  ASSERT_EQ(device.DispenseChange(till.id(), 1500), kSuccess);
  const SurfaceAnswer take = HandleRequest(device, "take");
  EXPECT_EQ(take.json,
            "{\"sim\":\"take\",\"ok\":true,"
            "\"taken\":\"1:0,5:0,10:0,50:0,100:0,500:1;1000:1,2000:0,5000:0,10000:0\"}");
  // Taking from an empty exit still answers with the full list of denominations, all at zero.
  EXPECT_EQ(Json::parse(HandleRequest(device, "take").json)["taken"],
            "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0");
  // Selector 1 moves the coins and leaves the bills, so the cash box receives 50, 40, 50, 30, 50
  // and 19 coins and no bill.
  ASSERT_EQ(device.DirectIO(till.id(), 9, 1, "").code, kSuccess);
  // The box must be opened before it can be emptied, and closing it a second time is refused
  // because it is already in.
  EXPECT_EQ(HandleRequest(device, "cashbox empty").status, 1) << "the cash box is in";
  EXPECT_EQ(HandleRequest(device, "cashbox open").status, 0);
  const Json emptied = Json::parse(HandleRequest(device, "cashbox empty").json);
  EXPECT_EQ(emptied["taken"], "1:50,5:40,10:50,50:30,100:50,500:19;1000:0,2000:0,5000:0,10000:0");
  EXPECT_EQ(HandleRequest(device, "cashbox close").status, 0);
  EXPECT_EQ(HandleRequest(device, "cashbox close").status, 1);
}

TEST(ControlSurface, HelpListsEveryAction) {
  Device device;
  const SurfaceAnswer help = HandleRequest(device, "help");
  EXPECT_EQ(help.status, 0);
  const Json json = Json::parse(help.json);
  EXPECT_EQ(json["sim"], "help");
  EXPECT_EQ(json["ok"], true);
  // The list is compared with UsageLines itself, order included, so a new action needs no change
  // here.
  EXPECT_EQ(json["actions"].get<std::vector<std::string>>(), UsageLines());
}

TEST(ControlSurface, FailingAReadOnlyPropertyNeedsTheComForm) {
  Device device;
  // The short form with only a result code is refused for this property, and the error text spells
  // out the form to use instead.
  const SurfaceAnswer opos = HandleRequest(device, "fail DepositAmount 106");
  EXPECT_EQ(opos.status, 1);
  EXPECT_THAT(Json::parse(opos.json)["error"].get<std::string>(),
              HasSubstr("fail DepositAmount com HRESULT"));
  EXPECT_EQ(HandleRequest(device, "fail DepositAmount com 0x80020009").status, 0);
  // The second argument tells a put (true) from a read (false). TakeFault removes the fault it
  // returns, which is why the same question gets nothing the second time.
  std::optional<Fault> fault = device.TakeFault(Member::kDepositAmount, false);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->kind, Fault::Kind::kCom);
  EXPECT_FALSE(device.TakeFault(Member::kDepositAmount, false).has_value()) << "the next call only";
}

TEST(ControlSurface, AnOposFaultOfAReadWritePropertyWaitsForThePut) {
  Device device;
  ASSERT_EQ(HandleRequest(device, "fail DeviceEnabled 106").status, 0);
  // The read must leave the fault armed, or the put on the next line would find nothing.
  EXPECT_FALSE(device.TakeFault(Member::kDeviceEnabled, false).has_value()) << "a read";
  ASSERT_TRUE(device.TakeFault(Member::kDeviceEnabled, true).has_value()) << "the put";
  // The fault is armed and then dropped by "fail none"; without the arming, the empty answer at
  // the end would prove nothing.
  ASSERT_EQ(HandleRequest(device, "fail ClaimDevice 112").status, 0);
  ASSERT_EQ(HandleRequest(device, "fail none").status, 0);
  EXPECT_FALSE(device.TakeFault(Member::kClaimDevice, true).has_value());
}

TEST(ControlSurface, DelaysAreSetPerMemberOrAllAtOnce) {
  Device device;
  EXPECT_EQ(device.Delay(Member::kDispenseChange), 0);
  ASSERT_EQ(HandleRequest(device, "delay DispenseChange 250").status, 0);
  EXPECT_EQ(device.Delay(Member::kDispenseChange), 250);
  ASSERT_EQ(HandleRequest(device, "delays realistic").status, 0);
  // Only a lower bound is checked, so the realistic figures can be tuned without touching this
  // test. Reading DepositAmount stays free of delay even then.
  EXPECT_GE(device.Delay(Member::kDispenseChange), 1000);
  EXPECT_GE(device.Delay(Member::kDeviceEnabled), 1000);
  EXPECT_EQ(device.Delay(Member::kDepositAmount), 0);
  ASSERT_EQ(HandleRequest(device, "delays zero").status, 0);
  EXPECT_EQ(device.Delay(Member::kDispenseChange), 0);
}

TEST(ControlSurface, ResetPutsTheMoneyBackButLeavesTheInstances) {
  Device device;
  Instance till(device);
  till.Enable();
  // Each part of the device that reset restores is first moved off its starting value: the exit,
  // the stock, the jam and a delay.
  ASSERT_EQ(device.DispenseChange(till.id(), 12345), kSuccess);
  ASSERT_EQ(HandleRequest(device, "stock 1000:0").status, 0);
  ASSERT_EQ(HandleRequest(device, "jam").status, 0);
  ASSERT_EQ(HandleRequest(device, "delay Open 100").status, 0);
  // A second device that nothing has touched supplies the expected money, so the starting stock is
  // not written out again here.
  Device untouched;
  const std::string fresh = HandleRequest(untouched, "state").json;
  ASSERT_EQ(HandleRequest(device, "reset").status, 0);
  Json state = Json::parse(HandleRequest(device, "state").json);
  const Json expected = Json::parse(fresh);
  EXPECT_EQ(state["stock"], expected["stock"]);
  EXPECT_EQ(state["exit"], expected["exit"]);
  EXPECT_EQ(state["deviceStatus"], 0);
  // The instance is still open, claimed and enabled after the reset; only the device's own
  // contents went back.
  EXPECT_EQ(state["state"], "enabled");
  EXPECT_EQ(device.Delay(Member::kOpen), 0);
  EXPECT_TRUE(till.TakeAll().empty()) << "the queues are emptied";
}

TEST(ControlSurface, StockSetsTheDenominationsNamedWithinCapacity) {
  Device device;
  // Denominations that are not named keep their count: 1 drops from 50 to 0 and 1000 rises from 30
  // to 100, while 5 stays at 40.
  ASSERT_EQ(HandleRequest(device, "stock 1000:100,1:0").status, 0);
  EXPECT_EQ(Json::parse(HandleRequest(device, "state").json)["stock"],
            "1:0,5:40,10:50,50:30,100:50,500:20;1000:100,2000:5,5000:5,10000:3");
  // 100 was accepted above and 101 is refused, so the capacity itself is still allowed.
  EXPECT_THAT(HandleRequest(device, "stock 1000:101").json, HasSubstr("at most 100 of 1000"));
  EXPECT_THAT(HandleRequest(device, "stock 5:1,5:2").json, HasSubstr("5 twice"));
}

// The numbers of the status updates among `events`, checked to be nothing else.
std::vector<long> BurstNumbers(const std::vector<Event>& events) {
  // StatusUpdates skips other kinds of event, so without this loop a stray one would go unnoticed.
  for (const Event& event : events) EXPECT_EQ(event.kind, Event::Kind::kStatusUpdate);
  return StatusUpdates(events);
}

// Counts up from `first`: Numbered(7, 3) gives 7, 8, 9, and a count of 0 gives an empty list. The
// sum of both arguments must fit a long.
std::vector<long> Numbered(long first, long count) {
  std::vector<long> numbers;
  for (long n = first; n < first + count; ++n) numbers.push_back(n);
  return numbers;
}

TEST(ControlSurface, ABurstIsNumberedEventsForTheHolderTakenAfterItsQueue) {
  Device device;
  Instance till(device);
  Instance other(device);
  till.Enable();
  // This instance is open but has no claim, which makes it the one that must receive nothing.
  ASSERT_EQ(device.Open(other.id(), "CashChanger"), kSuccess);
  const int wakes = till.wakes();
  // Burst events are made as they are taken, so right after the start the answer is running with 0
  // fired.
  EXPECT_EQ(HandleRequest(device, "burst 5 100").json,
            "{\"sim\":\"burst\",\"ok\":true,\"fired\":0,\"running\":true}");
  EXPECT_GT(till.wakes(), wakes) << "the holder's thread is woken";
  // The jam comes after the burst was started, yet its update (31) is delivered first, because the
  // queue is emptied before the burst is drawn on.
  ASSERT_EQ(HandleRequest(device, "jam").status, 0);
  const std::vector<Event> events = till.TakeAll();
  EXPECT_EQ(BurstNumbers(events), std::vector<long>({31, 100, 101, 102, 103, 104}))
      << "what was queued goes first";
  EXPECT_TRUE(other.TakeAll().empty()) << "only the holder gets the burst";
  EXPECT_EQ(Json::parse(HandleRequest(device, "burst").json),
            Json::parse("{\"sim\":\"burst\",\"ok\":true,\"fired\":5,\"running\":false}"));
  // The default first number is 1; a new burst starts its count again.
  ASSERT_EQ(HandleRequest(device, "burst 3").status, 0);
  EXPECT_EQ(BurstNumbers(till.TakeAll()), Numbered(1, 3));
  // The count is 3 and not 8: the five events of the earlier burst are not carried over.
  EXPECT_EQ(device.Burst().fired, 3u);
}

TEST(ControlSurface, ATimedBurstFiresUntilItsTimeIsUp) {
  Device device;
  Instance till(device);
  till.Enable();
  ASSERT_EQ(HandleRequest(device, "burst for 30 7").status, 0);
  // TakeAll goes on until there is no event left, so this call lasts as long as the burst does.
  // How many events fit depends on the machine; only their numbering from 7 without gaps is fixed.
  std::vector<long> numbers = BurstNumbers(till.TakeAll());
  // An empty list would equal Numbered(7, 0) and pass the next check, so it is ruled out first.
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers, Numbered(7, static_cast<long>(numbers.size())));
  const BurstState after = device.Burst();
  EXPECT_FALSE(after.running);
  EXPECT_EQ(after.fired, numbers.size());
  EXPECT_TRUE(till.TakeAll().empty());
}

TEST(ControlSurface, ABurstEndsWhenStoppedResetOrTheClaimGoes) {
  Device device;
  Instance till(device);
  till.Enable();
  // Takes exactly `count` events. TakeAll would run the burst to its end, and there would be
  // nothing left to stop.
  const auto take = [&](size_t count) {
    for (size_t i = 0; i < count; ++i) ASSERT_TRUE(device.TakeEvent(till.id()).has_value());
  };
  ASSERT_EQ(HandleRequest(device, "burst 1000").status, 0);
  take(3);
  EXPECT_EQ(Json::parse(HandleRequest(device, "burst stop").json)["fired"], 3);
  EXPECT_TRUE(till.TakeAll().empty());

  ASSERT_EQ(HandleRequest(device, "burst 1000").status, 0);
  take(2);
  ASSERT_EQ(HandleRequest(device, "reset").status, 0);
  EXPECT_TRUE(till.TakeAll().empty());
  EXPECT_EQ(Json::parse(HandleRequest(device, "burst").json)["fired"], 0) << "reset forgets it";

  // The time is long enough that the burst ends through the release and not by running out.
  ASSERT_EQ(HandleRequest(device, "burst for 60000").status, 0);
  take(2);
  ASSERT_EQ(device.ReleaseDevice(till.id()), kSuccess);
  EXPECT_FALSE(device.Burst().running);
  // The instance has to be claimed and enabled again, or an empty TakeAll would only show that
  // nothing can be delivered to it.
  ASSERT_EQ(device.ClaimDevice(till.id(), 0), kSuccess);
  device.Put(till.id(), Member::kDeviceEnabled, true);
  EXPECT_TRUE(till.TakeAll().empty()) << "a burst ended with the claim does not come back";
}

TEST(ControlSurface, ABurstNeedsAnEnabledHolderAndNumbersThatFitALong) {
  Device device;
  Instance till(device);
  EXPECT_THAT(HandleRequest(device, "burst 5").json, HasSubstr("expected an enabled device"))
      << "nobody holds the claim";
  till.Enable();
  // "burst 2 2147483647" fails because its second event would be number 2147483648, one more than
  // a 32-bit long holds. The single event further down ends exactly on the limit.
  for (const char* line : {"burst 0", "burst -3", "burst 2 2147483647", "burst for 0",
                           "burst for 600001", "burst 5 1 2", "burst many", "burst for",
                           "burst stop now"}) {
    const SurfaceAnswer answer = HandleRequest(device, line);
    EXPECT_EQ(answer.status, 1) << line;
    EXPECT_EQ(Json::parse(answer.json)["sim"], "burst") << line;
  }
  EXPECT_EQ(HandleRequest(device, "burst 1 2147483647").status, 0) << "the largest long fits";
  EXPECT_EQ(BurstNumbers(till.TakeAll()), std::vector<long>({2147483647}));
  EXPECT_FALSE(device.Burst().running);
}

TEST(ControlSurface, CallsCountsEachMembersCallsUntilCleared) {
  Device device;
  EXPECT_EQ(HandleRequest(device, "calls").json, "{\"sim\":\"calls\",\"ok\":true,\"calls\":{}}");
  // Asking for a member's delay is also what counts a call to it, so these three lines stand for
  // three calls. Members with no calls are left out of the answer.
  device.Delay(Member::kDirectIO);
  device.Delay(Member::kResultCode);
  device.Delay(Member::kDirectIO);
  EXPECT_EQ(Json::parse(HandleRequest(device, "calls").json)["calls"],
            Json::parse("{\"ResultCode\":1,\"DirectIO\":2}"));
  ASSERT_EQ(HandleRequest(device, "calls clear").status, 0);
  EXPECT_EQ(Json::parse(HandleRequest(device, "calls").json)["calls"], Json::object());
  device.Delay(Member::kOpen);
  ASSERT_EQ(HandleRequest(device, "reset").status, 0);
  EXPECT_EQ(device.Calls()[static_cast<size_t>(Member::kOpen)], 0u) << "reset zeroes them";
  EXPECT_EQ(HandleRequest(device, "calls everything").status, 1);
}

// The settings the surface keeps for the device: each answered ok, shown by `state`, and put
// back by `reset`.
TEST(ControlSurface, TheSettingsAreShownByStateAndResetPutsThemBack) {
  struct Case {
    const char* line;
    const char* field;
    Json value;
  };
  const Case cases[] = {
      {"realtime off", "realtime", false}, {"realtime on", "realtime", true},
      {"change greedy", "change", "greedy"}, {"change full", "change", "full"},
      {"pump on", "pump", true},           {"pump off", "pump", false},
  };
  Device device;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SurfaceAnswer answer = HandleRequest(device, c.line);
    EXPECT_EQ(answer.status, 0);
    const std::string word = std::string(c.line).substr(0, std::string(c.line).find(' '));
    EXPECT_EQ(Json::parse(answer.json), Json({{"sim", word}, {"ok", true}}));
    EXPECT_EQ(Json::parse(HandleRequest(device, "state").json)[c.field], c.value);
  }
  ASSERT_EQ(HandleRequest(device, "realtime off").status, 0);
  ASSERT_EQ(HandleRequest(device, "change greedy").status, 0);
  ASSERT_EQ(HandleRequest(device, "pump on").status, 0);
  EXPECT_TRUE(device.Pumping());
  ASSERT_EQ(HandleRequest(device, "reset").status, 0);
  const Json state = Json::parse(HandleRequest(device, "state").json);
  EXPECT_EQ(state["realtime"], true);
  EXPECT_EQ(state["change"], "full");
  EXPECT_EQ(state["pump"], false);
  EXPECT_FALSE(device.Pumping());
}

// A refusal says what to do in the app's own terms: the plugin's channel method where there is
// one, beside the control's member.
TEST(ControlSurface, ARefusedInsertionNamesTheAppsMethod) {
  struct Case {
    const char* name;
    std::function<void(Device&, Instance&)> setup;
    std::vector<const char*> named;
  };
  const Case cases[] = {
      {"outside a deposit",
       [](Device&, Instance&) {},
       {catalogue::kStartDeposit, catalogue::kFixDeposit, "BeginDeposit", catalogue::kStartSupply}},
      {"after the deposit is fixed",
       [](Device& d, Instance& till) {
         ASSERT_EQ(d.BeginDeposit(till.id()), kSuccess);
         ASSERT_EQ(d.FixDeposit(till.id()), kSuccess);
       },
       {catalogue::kEndDeposit, catalogue::kDepositRepay}},
      {"while the device is disabled",
       [](Device& d, Instance& till) {
         ASSERT_EQ(d.BeginDeposit(till.id()), kSuccess);
         d.Put(till.id(), Member::kDeviceEnabled, false);
       },
       {catalogue::kOpenCashChanger, "DeviceEnabled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Device device;
    Instance till(device);
    till.Enable();
    c.setup(device, till);
    const SurfaceAnswer answer = HandleRequest(device, "insert 1000:1");
    EXPECT_EQ(answer.status, 1);
    const std::string error = Json::parse(answer.json)["error"];
    for (const char* name : c.named) EXPECT_THAT(error, HasSubstr(name));
  }
  Device device;
  EXPECT_THAT(HandleRequest(device, "burst 5").json, HasSubstr(catalogue::kOpenCashChanger));
}

// Junk of every kind, none of which may crash the surface, change the device, or give anything
// but one line of JSON that says it was not understood.
TEST(ControlSurface, AnyInputGetsOneLineOfJson) {
  Device device;
  const std::string before = HandleRequest(device, "state").json;
  // Some entries look almost valid. The explicit length 10 keeps the NUL in "state\0junk"; without
  // it the string would end at "state" and be accepted. 18446744073709551617 is 2^64 + 1, which
  // would pass as a delay of 1 if the number wrapped at 64 bits.
  std::vector<std::string> lines = {
      std::string(1 << 20, 'a'),
      "insert " + std::string(100000, ','),
      "insert 1000:" + std::string(500, '9'),
      "fail Open " + std::string(40, '9'),
      "fail Open com 0x" + std::string(40, 'f'),
      "delay Open 18446744073709551617",
      std::string("state\0junk", 10),
      "\x01\x02\x03\x7f",
      "\xc3\x28 \xa0\xa1",
      "\xe2\x82 insert",
      "\xf0\x28\x8c\xbc",
      "insert \xff:1",
      "status-text \xed\xa0\x80",
      "\"quoted\" \\ backslash",
      "\n",
      "\r\n\r\n",
  };
  // The fixed seed gives the same 300 lines on each run, so a failure can be repeated. They are 0
  // to 63 bytes long and may hold NULs, line breaks and broken UTF-8.
  std::mt19937 random(42);
  for (int i = 0; i < 300; ++i) {
    std::string junk(static_cast<size_t>(random() % 64), '\0');
    for (char& c : junk) c = static_cast<char>(random() % 256);
    lines.push_back(junk);
  }
  for (const std::string& line : lines) {
    const SurfaceAnswer answer = HandleRequest(device, line);
    const Json json = Json::parse(answer.json);  // throws, failing the test, if not JSON
    EXPECT_EQ(answer.json.find('\n'), std::string::npos);
    EXPECT_EQ(answer.status, 1) << line.substr(0, 40);
    EXPECT_EQ(json["ok"], false);
    EXPECT_TRUE(json["error"].is_string());
    // The action is echoed in shortened form; otherwise the first line would send a mebibyte of
    // letters back.
    EXPECT_LE(json["sim"].get<std::string>().size(), 100u);
  }
  EXPECT_EQ(HandleRequest(device, "state").json, before);
}

}  // namespace
}  // namespace cash_changer_sim
