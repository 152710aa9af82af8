// The control surface's answers: the JSON of each kind of answer, what an action does to the
// device, and that no input whatever breaks it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <random>
#include <string>

#include "device_fixture.h"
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
            "\"depositStatus\":2,\"deviceStatus\":0,\"state\":\"closed\",\"claimed\":false}");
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
  const SurfaceAnswer again = HandleRequest(device, "jam");
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.json,
            "{\"sim\":\"jam\",\"ok\":false,\"error\":\"the device is already jammed\"}");
  ASSERT_EQ(HandleRequest(device, "clear").status, 0);
  const SurfaceAnswer insert = HandleRequest(device, "insert 1000:1");
  EXPECT_EQ(insert.status, 1);
  EXPECT_THAT(Json::parse(insert.json)["error"].get<std::string>(), HasSubstr("BeginDeposit"));
  const SurfaceAnswer unknown = HandleRequest(device, "dance now");
  EXPECT_EQ(Json::parse(unknown.json)["sim"], "dance");
}

TEST(ControlSurface, TakeAndEmptyTellWhatWasTaken) {
  Device device;
  Instance till(device);
  till.Enable();
  ASSERT_EQ(device.DispenseChange(till.id(), 1500), kSuccess);
  const SurfaceAnswer take = HandleRequest(device, "take");
  EXPECT_EQ(take.json,
            "{\"sim\":\"take\",\"ok\":true,"
            "\"taken\":\"1:0,5:0,10:0,50:0,100:0,500:1;1000:1,2000:0,5000:0,10000:0\"}");
  EXPECT_EQ(Json::parse(HandleRequest(device, "take").json)["taken"],
            "1:0,5:0,10:0,50:0,100:0,500:0;1000:0,2000:0,5000:0,10000:0");
  ASSERT_EQ(device.DirectIO(till.id(), 9, 1, "").code, kSuccess);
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
  EXPECT_EQ(json["actions"].get<std::vector<std::string>>(), UsageLines());
}

TEST(ControlSurface, FailingAReadOnlyPropertyNeedsTheComForm) {
  Device device;
  const SurfaceAnswer opos = HandleRequest(device, "fail DepositAmount 106");
  EXPECT_EQ(opos.status, 1);
  EXPECT_THAT(Json::parse(opos.json)["error"].get<std::string>(),
              HasSubstr("fail DepositAmount com HRESULT"));
  EXPECT_EQ(HandleRequest(device, "fail DepositAmount com 0x80020009").status, 0);
  std::optional<Fault> fault = device.TakeFault(Member::kDepositAmount, false);
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->kind, Fault::Kind::kCom);
  EXPECT_FALSE(device.TakeFault(Member::kDepositAmount, false).has_value()) << "the next call only";
}

TEST(ControlSurface, AnOposFaultOfAReadWritePropertyWaitsForThePut) {
  Device device;
  ASSERT_EQ(HandleRequest(device, "fail DeviceEnabled 106").status, 0);
  EXPECT_FALSE(device.TakeFault(Member::kDeviceEnabled, false).has_value()) << "a read";
  ASSERT_TRUE(device.TakeFault(Member::kDeviceEnabled, true).has_value()) << "the put";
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
  ASSERT_EQ(device.DispenseChange(till.id(), 12345), kSuccess);
  ASSERT_EQ(HandleRequest(device, "stock 1000:0").status, 0);
  ASSERT_EQ(HandleRequest(device, "jam").status, 0);
  ASSERT_EQ(HandleRequest(device, "delay Open 100").status, 0);
  Device untouched;
  const std::string fresh = HandleRequest(untouched, "state").json;
  ASSERT_EQ(HandleRequest(device, "reset").status, 0);
  Json state = Json::parse(HandleRequest(device, "state").json);
  const Json expected = Json::parse(fresh);
  EXPECT_EQ(state["stock"], expected["stock"]);
  EXPECT_EQ(state["exit"], expected["exit"]);
  EXPECT_EQ(state["deviceStatus"], 0);
  EXPECT_EQ(state["state"], "enabled");
  EXPECT_EQ(device.Delay(Member::kOpen), 0);
  EXPECT_TRUE(till.TakeAll().empty()) << "the queues are emptied";
}

TEST(ControlSurface, StockSetsTheDenominationsNamedWithinCapacity) {
  Device device;
  ASSERT_EQ(HandleRequest(device, "stock 1000:100,1:0").status, 0);
  EXPECT_EQ(Json::parse(HandleRequest(device, "state").json)["stock"],
            "1:0,5:40,10:50,50:30,100:50,500:20;1000:100,2000:5,5000:5,10000:3");
  EXPECT_THAT(HandleRequest(device, "stock 1000:101").json, HasSubstr("at most 100 of 1000"));
  EXPECT_THAT(HandleRequest(device, "stock 5:1,5:2").json, HasSubstr("5 twice"));
}

// Junk of every kind, none of which may crash the surface, change the device, or give anything
// but one line of JSON that says it was not understood.
TEST(ControlSurface, AnyInputGetsOneLineOfJson) {
  Device device;
  const std::string before = HandleRequest(device, "state").json;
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
    EXPECT_LE(json["sim"].get<std::string>().size(), 100u);
  }
  EXPECT_EQ(HandleRequest(device, "state").json, before);
}

}  // namespace
}  // namespace cash_changer_sim
