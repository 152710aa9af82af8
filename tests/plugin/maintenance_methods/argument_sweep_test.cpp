// Every method that reads arguments, given arguments it cannot use: not a map (a call without
// arguments arrives as a null value), a map without the key, or the key holding a value of another
// kind. A value of another kind counts as a missing key, and an int64 is never narrowed, however
// small. Each call gets exactly one reply, the method's own param-error reply after its
// param-error line, and the control is not called.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "call_lines.h"
#include "line_matchers.h"
#include "one_reply.h"
#include "plugin_session.h"

namespace torvane_test {
namespace {

using engine_driver::MethodReply;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using testing::ElementsAreArray;
using testing::IsEmpty;

struct ParamError {
  std::vector<std::string> lines;  // after the "called" line
  MethodReply reply;
};

struct ArgumentMethod {
  const char* method;
  const char* called_line;
  const char* key;
  bool text_value;     // the key holds a string; otherwise an int32
  EncodableMap others;  // the other entries the method needs, all valid
  ParamError not_a_map;
  ParamError missing;
  ParamError wrong_kind;
};

std::vector<ArgumentMethod> Methods() {
  const auto integer = [](const char* line) { return ParamError{{line}, IntegerReply(-1)}; };
  const auto param_map = [](const char* line) {
    return ParamError{{line}, StatusMapReply(-1, Int(0), "param error")};
  };
  const auto param_error = [](const char* line) {
    return ParamError{{line}, ErrorReply("param error")};
  };
  const auto supply = [](const char* message) {
    return ParamError{{"getSupplyCounts param error 。。2"}, StatusMapReply(-1, Int(0), message)};
  };
  const EncodableMap none;
  return {
      {"endDeposit", "endDeposit called 。。", "end_deposit", false, none,
       integer("endDeposit param error 。。2"), integer("endDeposit param error 。。2"),
       integer("endDeposit param error 。。2")},
      {"dispenseChange", "dispenseChange called 。。", "dispense", false, none,
       param_map("dispenseChange param error 。。2"), param_map("dispenseChange param error 。。3"),
       param_map("dispenseChange param error 。。3")},
      {"dispenseCash", "dispenseCash called 。。", "cashCounts", true, none,
       param_map("dispenseCash param error 。。map not found"),
       param_map("dispenseCash param error 。。2"), param_map("dispenseCash param error 。。2")},
      // "Bill" is read first; its lines reuse those of "endDeposit".
      {"collectAll", "collectAll called 。。", "Bill", false,
       EncodableMap{{Text("Coin"), Int(0)}}, integer("endDeposit param error 。。2"),
       integer("endDeposit param error 。。2"), integer("checkErrorCode param error 。。2")},
      {"collectAll", "collectAll called 。。", "Coin", false,
       EncodableMap{{Text("Bill"), Int(0)}}, integer("endDeposit param error 。。2"),
       integer("endDeposit param error 。。3"), integer("endDeposit param error 。。3")},
      {"changer_di_status", "changer_di_status called 。。", "pData", false, none,
       param_error("changer_di_status param error 。。2"),
       param_error("changer_di_status param error 。。2"),
       param_error("changer_di_status param error 。。2")},
      {"supplyCounts", "getSupplyCounts called 。。", "pData", false, none,
       supply("getSupplyCounts param error 2"), supply("getSupplyCounts param error 3"),
       supply("getSupplyCounts param error 3")},
      {"dispenseCashOutside", "dispenseCashOutside called 。。", "cashInfo", true, none,
       integer("dispenseCashOutside param error 。。2"),
       integer("dispenseCashOutside param error 。。2"),
       integer("dispenseCashOutside param error 。。2")},
      {"dispenseChangeOutside", "dispenseChangeOutside called 。。", "count", false, none,
       integer("dispenseChangeOutside param error 。。2"),
       integer("dispenseChangeOutside param error 。。2"),
       integer("dispenseChangeOutside param error 。。2")},
  };
}

struct Sent {
  std::string name;
  EncodableValue arguments;
  const ParamError* expected;
};

// The arguments of every kind the method cannot use.
std::vector<Sent> Unusable(const ArgumentMethod& m) {
  const EncodableValue valid = m.text_value ? Text("1000:1") : Int(1);
  const auto with = [&](const EncodableValue& value) {
    EncodableMap map = m.others;
    map[Text(m.key)] = value;
    return EncodableValue(map);
  };
  const auto without = [&](const EncodableMap& extra) {
    EncodableMap map = m.others;
    for (const auto& entry : extra) map[entry.first] = entry.second;
    return EncodableValue(map);
  };
  const std::string key = m.key;
  std::string other_case = key;
  other_case[0] = static_cast<char>(other_case[0] ^ 0x20);

  std::vector<Sent> sent = {
      {"no arguments (a null value)", EncodableValue(), &m.not_a_map},
      {"a string", Text(key), &m.not_a_map},
      {"an int32", Int(1), &m.not_a_map},
      {"an int64", Long(1), &m.not_a_map},
      {"a list holding the map", EncodableValue(EncodableList{with(valid)}), &m.not_a_map},
      {"an int32 list", EncodableValue(std::vector<int32_t>{1}), &m.not_a_map},
      {"a bool", EncodableValue(true), &m.not_a_map},
      {"the map without the key", without({{Text("unrelated"), valid}}), &m.missing},
      {"the key in another case", without({{Text(other_case), valid}}), &m.missing},
      {"the key with a blank", without({{Text(key + " "), valid}}), &m.missing},
      {"the value under an int32 key", without({{Int(0), valid}}), &m.missing},
      {"null", with(EncodableValue()), &m.wrong_kind},
      {"a small int64", with(Long(1)), &m.wrong_kind},
      {"an int64 beyond int32", with(Long(int64_t{1} << 32)), &m.wrong_kind},
      {"a negative int64 beyond int32", with(Long(-(int64_t{1} << 33) + 1)), &m.wrong_kind},
      {"a double", with(EncodableValue(1.0)), &m.wrong_kind},
      {"a bool", with(EncodableValue(true)), &m.wrong_kind},
      {"a list", with(EncodableValue(EncodableList{valid})), &m.wrong_kind},
      {"a map", with(EncodableValue(EncodableMap{{Text(m.key), valid}})), &m.wrong_kind},
      {"bytes", with(EncodableValue(std::vector<uint8_t>{'1'})), &m.wrong_kind},
  };
  // A number written as text, or text as a number.
  if (m.text_value) {
    sent.push_back({"an int32 for the text", with(Int(1000)), &m.wrong_kind});
  } else {
    sent.push_back({"the number as text", with(Text("1")), &m.wrong_kind});
  }
  return sent;
}

TEST(ArgumentSweep, EveryUnusableArgumentGetsTheMethodsParamError) {
  for (const ArgumentMethod& m : Methods()) {
    PluginSession session;
    for (const Sent& s : Unusable(m)) {
      SCOPED_TRACE(std::string(m.method) + " \"" + m.key + "\": " + s.name + " " +
                   engine_driver::Describe(s.arguments));
      const CallOutcome outcome = session.Call(m.method, s.arguments);
      ExpectOneReply(outcome);
      EXPECT_EQ(outcome.reply, s.expected->reply);
      EXPECT_THAT(outcome.err_lines,
                  ElementsAreArray(
                      LineMatchers(CallLines(m.method, {m.called_line}), s.expected->lines)));
      EXPECT_THAT(outcome.calls, IsEmpty());
      EXPECT_THAT(outcome.out_lines, IsEmpty());
    }
  }
}

// The same methods with usable arguments reach the control, so the sweep above tells an unusable
// argument from a method that never reads its arguments.
TEST(ArgumentSweep, UsableArgumentsReachTheControl) {
  for (const ArgumentMethod& m : Methods()) {
    SCOPED_TRACE(std::string(m.method) + " \"" + m.key + "\"");
    PluginSession session;
    EncodableMap map = m.others;
    map[Text(m.key)] = m.text_value ? Text("1000:1") : Int(1);
    map[Text("unrelated")] = Text("ignored");
    const CallOutcome outcome = session.Call(m.method, EncodableValue(map));
    ExpectOneReply(outcome);
    EXPECT_NE(outcome.reply, m.not_a_map.reply);
    EXPECT_NE(outcome.reply, m.missing.reply);
    EXPECT_NE(outcome.reply, m.wrong_kind.reply);
    EXPECT_THAT(outcome.calls, testing::Not(IsEmpty()));
  }
}

}  // namespace
}  // namespace torvane_test
