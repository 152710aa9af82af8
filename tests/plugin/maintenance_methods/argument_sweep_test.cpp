// Every method of the method catalogue that reads arguments, given arguments it cannot use: not a
// map (a call without arguments arrives as a null value), a map without the key, or the key
// holding a value of another kind. A value of another kind counts as a missing key, and an int64
// is never narrowed, however small. Each call gets exactly one reply, the method's own param-error
// reply after its param-error line, and the control is not called.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "call_lines.h"
#include "line_matchers.h"
#include "method_catalogue.h"
#include "one_reply.h"
#include "plugin_session.h"

namespace torvane_test {
namespace {

using catalogue::ArgumentKind;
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

// What a method answers for one key it reads: when the arguments are not a map, when the map
// lacks the key, and when the key holds a value of another kind.
struct KeyParamErrors {
  ParamError not_a_map;
  ParamError missing;
  ParamError wrong_kind;
};

// The param errors of every key that a method of the catalogue reads, by method and key.
std::map<std::pair<std::string, std::string>, KeyParamErrors> ParamErrors() {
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
  // useDeviceThread writes no line for a param error.
  const ParamError device_thread = {{}, ErrorReply("param error")};
  return {
      {{catalogue::kEndDeposit, "end_deposit"},
       {integer("endDeposit param error 。。2"), integer("endDeposit param error 。。2"),
        integer("endDeposit param error 。。2")}},
      {{catalogue::kDispenseChange, "dispense"},
       {param_map("dispenseChange param error 。。2"),
        param_map("dispenseChange param error 。。3"),
        param_map("dispenseChange param error 。。3")}},
      {{catalogue::kDispenseCash, "cashCounts"},
       {param_map("dispenseCash param error 。。map not found"),
        param_map("dispenseCash param error 。。2"), param_map("dispenseCash param error 。。2")}},
      // "Bill" is read first; its lines reuse those of endDeposit.
      {{catalogue::kCollectAll, "Bill"},
       {integer("endDeposit param error 。。2"), integer("endDeposit param error 。。2"),
        integer("checkErrorCode param error 。。2")}},
      {{catalogue::kCollectAll, "Coin"},
       {integer("endDeposit param error 。。2"), integer("endDeposit param error 。。3"),
        integer("endDeposit param error 。。3")}},
      {{catalogue::kChangerDiStatus, "pData"},
       {param_error("changer_di_status param error 。。2"),
        param_error("changer_di_status param error 。。2"),
        param_error("changer_di_status param error 。。2")}},
      {{catalogue::kSupplyCounts, "pData"},
       {supply("getSupplyCounts param error 2"), supply("getSupplyCounts param error 3"),
        supply("getSupplyCounts param error 3")}},
      {{catalogue::kDispenseCashOutside, "cashInfo"},
       {integer("dispenseCashOutside param error 。。2"),
        integer("dispenseCashOutside param error 。。2"),
        integer("dispenseCashOutside param error 。。2")}},
      {{catalogue::kDispenseChangeOutside, "count"},
       {integer("dispenseChangeOutside param error 。。2"),
        integer("dispenseChangeOutside param error 。。2"),
        integer("dispenseChangeOutside param error 。。2")}},
      {{catalogue::kUseDeviceThread, "enabled"}, {device_thread, device_thread, device_thread}},
  };
}

// A usable value of `kind`.
EncodableValue Usable(ArgumentKind kind) {
  switch (kind) {
    case ArgumentKind::kInt32:
      return Int(1);
    case ArgumentKind::kString:
      return Text("1000:1");
    case ArgumentKind::kBool:
      return EncodableValue(false);
  }
  return EncodableValue();
}

struct ArgumentMethod {
  const char* method;
  const char* called_line;
  const char* key;
  ArgumentKind kind;
  EncodableMap others;  // the other entries the method needs, all valid
  ParamError not_a_map;
  ParamError missing;
  ParamError wrong_kind;
};

// Each key of each method of the catalogue that reads arguments, with the method's other keys
// present and valid.
std::vector<ArgumentMethod> Methods() {
  const auto param_errors = ParamErrors();
  std::vector<ArgumentMethod> methods;
  for (const catalogue::Method& method : catalogue::Methods()) {
    for (const catalogue::ArgumentKey& key : method.keys) {
      const auto errors = param_errors.find({method.name, key.key});
      if (errors == param_errors.end()) {
        ADD_FAILURE() << "no param errors given here for " << method.name << " \"" << key.key
                      << "\"";
        continue;
      }
      EncodableMap others;
      for (const catalogue::ArgumentKey& other : method.keys) {
        if (&other == &key) continue;
        others[Text(other.key)] = other.kind == ArgumentKind::kInt32 ? Int(0) : Usable(other.kind);
      }
      methods.push_back({method.name, method.called_line, key.key, key.kind, others,
                         errors->second.not_a_map, errors->second.missing,
                         errors->second.wrong_kind});
    }
  }
  EXPECT_EQ(methods.size(), param_errors.size()) << "param errors given for a key no method reads";
  return methods;
}

struct Sent {
  std::string name;
  EncodableValue arguments;
  const ParamError* expected;
};

// The arguments of every kind the method cannot use.
std::vector<Sent> Unusable(const ArgumentMethod& m) {
  const EncodableValue valid = Usable(m.kind);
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
      {"a list", with(EncodableValue(EncodableList{valid})), &m.wrong_kind},
      {"a map", with(EncodableValue(EncodableMap{{Text(m.key), valid}})), &m.wrong_kind},
      {"bytes", with(EncodableValue(std::vector<uint8_t>{'1'})), &m.wrong_kind},
  };
  // A bool where none is read; a number written as text, or text as a number; a bool as a number
  // or as text.
  switch (m.kind) {
    case ArgumentKind::kString:
      sent.push_back({"a bool", with(EncodableValue(true)), &m.wrong_kind});
      sent.push_back({"an int32 for the text", with(Int(1000)), &m.wrong_kind});
      break;
    case ArgumentKind::kInt32:
      sent.push_back({"a bool", with(EncodableValue(true)), &m.wrong_kind});
      sent.push_back({"the number as text", with(Text("1")), &m.wrong_kind});
      break;
    case ArgumentKind::kBool:
      sent.push_back({"an int32 for the bool", with(Int(1)), &m.wrong_kind});
      sent.push_back({"the bool as text", with(Text("true")), &m.wrong_kind});
      break;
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
    map[Text(m.key)] = Usable(m.kind);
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
