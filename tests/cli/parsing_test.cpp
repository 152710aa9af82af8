// The command's line grammar and its JSON conversions, without starting the command: what a line
// asks for, the kinds of values JSON becomes, the values refused, and values written as JSON.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "case_name.h"
#include "json_values.h"
#include "line_parser.h"
#include "method_catalogue.h"
#include "readable_text.h"

namespace {

using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using torvane_cli::ParsedLine;
using torvane_test::CaseName;
using Kind = ParsedLine::Kind;

// The parsers and formatters are called in-process, so a failure here points at the grammar or the
// conversions and not at the session around them. Tables of cases drive the parameterized tests
// for accepted JSON, refused JSON and refused lines; single tests cover JSON output, the line
// kinds and the readable form. Refusals are matched by a part of their message, so the wording in
// the tables has to follow the parser's. The nesting cases build their text from kMaxJsonDepth and
// move with that limit.
std::string Nested(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// --------------------------------------------------------------------------------------------
// JSON to values.

struct JsonCase {
  // Becomes part of the test's name through CaseName, so it has to be unique within its suite and
  // made of letters and digits, as GoogleTest requires.
  const char* name;
  std::string text;
  EncodableValue expected;
};

class JsonToValueTest : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonToValueTest, GivesTheValueOfItsKind) {
  torvane_cli::JsonParse parse = torvane_cli::ParseJsonValue(GetParam().text);
  ASSERT_TRUE(parse.ok) << parse.error;
  EXPECT_EQ(parse.value, GetParam().expected);
  // Same value, same alternative: an int64 that fits 32 bits would be a different value.
  EXPECT_EQ(parse.value.index(), GetParam().expected.index());
}

// The rows at the edges fix which type a number becomes: 2147483647 is still an int32, while
// 2147483648 is an int64. A fraction or an exponent makes a double even for a whole number, as
// with 1.0 and 1e3. EmbeddedNul passes the length 3 because a string built from the bare literal
// would end at the NUL, after "a".
INSTANTIATE_TEST_SUITE_P(
    Kinds, JsonToValueTest,
    testing::Values(
        JsonCase{"Null", "null", EncodableValue()},
        JsonCase{"True", "true", EncodableValue(true)},
        JsonCase{"Zero", "0", EncodableValue(int32_t{0})},
        JsonCase{"Int32Max", "2147483647", EncodableValue(int32_t{2147483647})},
        JsonCase{"Int32Min", "-2147483648", EncodableValue(std::numeric_limits<int32_t>::min())},
        JsonCase{"AboveInt32", "2147483648", EncodableValue(int64_t{2147483648LL})},
        JsonCase{"BelowInt32", "-2147483649", EncodableValue(int64_t{-2147483649LL})},
        JsonCase{"Int64Max", "9223372036854775807",
                 EncodableValue(std::numeric_limits<int64_t>::max())},
        JsonCase{"Int64Min", "-9223372036854775808",
                 EncodableValue(std::numeric_limits<int64_t>::min())},
        JsonCase{"Fraction", "1.5", EncodableValue(1.5)},
        JsonCase{"WholeDouble", "1.0", EncodableValue(1.0)},
        JsonCase{"Exponent", "1e3", EncodableValue(1000.0)},
        JsonCase{"String", "\"caf\\u00e9 \\\"x\\\"\"", EncodableValue(std::string("caf\xc3\xa9 \"x\""))},
        JsonCase{"EmbeddedNul", "\"a\\u0000b\"", EncodableValue(std::string("a\0b", 3))},
        JsonCase{"List", "[1, \"a\", [null]]",
                 EncodableValue(EncodableList{EncodableValue(1), EncodableValue("a"),
                                              EncodableValue(EncodableList{EncodableValue()})})},
        JsonCase{"Map", " {\"dispense\": 1500, \"x\": {}} ",
                 EncodableValue(EncodableMap{{EncodableValue("dispense"), EncodableValue(1500)},
                                             {EncodableValue("x"), EncodableValue(EncodableMap{})}})},
        JsonCase{"KeyTwiceKeepsTheLast", "{\"a\": 1, \"a\": 2}",
                 EncodableValue(EncodableMap{{EncodableValue("a"), EncodableValue(2)}})},
        JsonCase{"DeepestAllowed", Nested(torvane_cli::kMaxJsonDepth),
                 [] {
                   // The innermost empty list already counts as one level, so the loop starts at 1
                   // and wraps it kMaxJsonDepth - 1 times. With a limit of 3 it would wrap twice
                   // and give [[[]]], the same as Nested(3).
                   EncodableValue value{EncodableList{}};
                   for (size_t i = 1; i < torvane_cli::kMaxJsonDepth; ++i) {
                     value = EncodableValue(EncodableList{value});
                   }
                   return value;
                 }()}),
    CaseName<JsonCase>);

struct RefusedJsonCase {
  const char* name;
  std::string text;
  const char* error_part;
  // True for errors at a certain byte, such as bad syntax or bad UTF-8. Numbers out of range and
  // nesting that is too deep are refused without a position, and the 0 in those rows is not
  // compared.
  bool has_position;
  // Counted in bytes from 0 within the JSON text. In {"a": tru} the literal breaks at the closing
  // brace, byte 9; for the unterminated "[1, 2" it is the text's length, 5.
  size_t position;
};

class RefusedJsonTest : public testing::TestWithParam<RefusedJsonCase> {};

TEST_P(RefusedJsonTest, SaysWhyAndWhere) {
  torvane_cli::JsonParse parse = torvane_cli::ParseJsonValue(GetParam().text);
  EXPECT_FALSE(parse.ok);
  EXPECT_NE(parse.error.find(GetParam().error_part), std::string::npos) << parse.error;
  EXPECT_EQ(parse.has_position, GetParam().has_position);
  if (GetParam().has_position) {
    EXPECT_EQ(parse.position, GetParam().position);
  }
}

// Integers out of range must be refused and not turned into doubles. 9223372036854775808 is 2^63,
// which fits an unsigned 64-bit number but not an int64, and 18446744073709551616 is 2^64, which
// fits neither. VeryDeep is also unterminated, yet the depth error is the one expected, so the
// limit has to take effect before the end of the text is reached.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusedJsonTest,
    testing::Values(
        RefusedJsonCase{"BeyondUnsigned64", "18446744073709551616", "beyond the 64-bit range",
                        false, 0},
        RefusedJsonCase{"BeyondInt64", "9223372036854775808", "beyond the 64-bit range", false,
                        0},
        RefusedJsonCase{"BelowInt64", "-9223372036854775809", "beyond the 64-bit range", false,
                        0},
        RefusedJsonCase{"HugeInteger", std::string(400, '9'), "beyond the 64-bit range", false,
                        0},
        RefusedJsonCase{"BeyondDouble", "1e400", "beyond the range of a double", false, 0},
        RefusedJsonCase{"TooDeep", Nested(torvane_cli::kMaxJsonDepth + 1), "nested deeper",
                        false, 0},
        RefusedJsonCase{"VeryDeep", std::string(200000, '['), "nested deeper", false, 0},
        RefusedJsonCase{"Literal", "{\"a\": tru}", "invalid literal", true, 9},
        RefusedJsonCase{"Trailing", "{} x", "syntax error", true, 3},
        RefusedJsonCase{"NotUtf8", "\"\xff\"", "ill-formed UTF-8", true, 1},
        RefusedJsonCase{"Unterminated", "[1, 2", "syntax error", true, 5}),
    CaseName<RefusedJsonCase>);

// --------------------------------------------------------------------------------------------
// Values to JSON.

TEST(ValueToJson, WritesEveryKindOfValue) {
  // Holds the typed number lists as well, which ParseJsonValue does not give for a JSON array:
  // they are written as ordinary arrays, so their element type is lost in JSON. The last entry has
  // an integer key, which JSON does not allow and which must become the text "7". The fractions
  // are exact in binary and so have short decimal forms.
  EncodableValue value(EncodableMap{
      {EncodableValue("i32"), EncodableValue(int32_t{-5})},
      {EncodableValue("i64"), EncodableValue(int64_t{4294967296LL})},
      {EncodableValue("d"), EncodableValue(0.25)},
      {EncodableValue("s"), EncodableValue("x")},
      {EncodableValue("n"), EncodableValue()},
      {EncodableValue("b"), EncodableValue(false)},
      {EncodableValue("u8"), EncodableValue(std::vector<uint8_t>{1, 255})},
      {EncodableValue("i32s"), EncodableValue(std::vector<int32_t>{-1, 2})},
      {EncodableValue("i64s"), EncodableValue(std::vector<int64_t>{int64_t{1} << 40})},
      {EncodableValue("f32s"), EncodableValue(std::vector<float>{0.5f})},
      {EncodableValue("f64s"), EncodableValue(std::vector<double>{1.5})},
      {EncodableValue("list"), EncodableValue(EncodableList{EncodableValue(1), EncodableValue()})},
      {EncodableValue(7), EncodableValue("key that is no string")},
  });
  // Keys come out sorted as text, so "7" leads although it was entered last. 1099511627776 is
  // 2^40, the int64 list's element.
  EXPECT_EQ(torvane_cli::JsonText(torvane_cli::ToJson(value)),
            "{\"7\":\"key that is no string\",\"b\":false,\"d\":0.25,\"f32s\":[0.5],"
            "\"f64s\":[1.5],\"i32\":-5,\"i32s\":[-1,2],\"i64\":4294967296,\"i64s\":[1099511627776],"
            "\"list\":[1,null],\"n\":null,\"s\":\"x\",\"u8\":[1,255]}");
}

TEST(ValueToJson, ReplacesBytesThatAreNotUtf8) {
  // The lone byte ff becomes U+FFFD, whose UTF-8 bytes are ef bf bd, so the output stays valid
  // JSON and no exception is thrown.
  EXPECT_EQ(torvane_cli::JsonText(torvane_cli::ToJson(EncodableValue(std::string("a\xff")))),
            "\"a\xef\xbf\xbd\"");
}

// --------------------------------------------------------------------------------------------
// Lines.

TEST(Lines, SkipsBlankLinesAndComments) {
  // One # after optional blanks makes a comment; a second # directly after it makes a heading,
  // which the next test covers.
  for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment"}) {
    EXPECT_EQ(torvane_cli::ParseLine(line).kind, Kind::kSkip) << line;
  }
}

TEST(Lines, TwoHashesMakeAHeading) {
  ParsedLine line = torvane_cli::ParseLine("  ##  Pay the change  ");
  ASSERT_EQ(line.kind, Kind::kHeading);
  EXPECT_EQ(line.heading, "Pay the change");
  // A heading without text is still a heading with an empty string, neither skipped nor an error.
  EXPECT_EQ(torvane_cli::ParseLine("##").heading, "");
}

TEST(Lines, CallWithoutArgumentsHasNone) {
  ParsedLine line = torvane_cli::ParseLine("  openCashChanger  ");
  ASSERT_EQ(line.kind, Kind::kCall);
  EXPECT_EQ(line.method, catalogue::kOpenCashChanger);
  EXPECT_FALSE(line.has_arguments);
}

TEST(Lines, CallTakesTheRestAsItsJson) {
  // The tab shows that a blank other than a space may separate the method from its JSON, and the
  // trailing blanks show that they are not taken for leftover text.
  ParsedLine line = torvane_cli::ParseLine("endDeposit\t{\"end_deposit\": 1}  ");
  ASSERT_EQ(line.kind, Kind::kCall);
  EXPECT_EQ(line.method, catalogue::kEndDeposit);
  ASSERT_TRUE(line.has_arguments);
  EXPECT_EQ(line.arguments, EncodableValue(EncodableMap{
                                {EncodableValue("end_deposit"), EncodableValue(1)}}));
  // JSON null is an argument, not the absence of one.
  ParsedLine null_argument = torvane_cli::ParseLine("getCashBalance null");
  EXPECT_TRUE(null_argument.has_arguments);
}

TEST(Lines, SimHandsOverTheRestOfTheLine) {
  ParsedLine line = torvane_cli::ParseLine("sim   insert 1000:2,500:1  ");
  ASSERT_EQ(line.kind, Kind::kSim);
  // The request keeps the action as its first word, and sim_action repeats that word on its own.
  // Blanks around the request are dropped, while the text inside is passed on as it stands.
  EXPECT_EQ(line.sim_request, "insert 1000:2,500:1");
  EXPECT_EQ(line.sim_action, "insert");
}

TEST(Lines, WaitForATimeOrAnEvent) {
  ParsedLine pump = torvane_cli::ParseLine("wait 250");
  ASSERT_EQ(pump.kind, Kind::kWait);
  // An empty event name is what tells a plain wait for a time from a wait for an event.
  EXPECT_EQ(pump.wait_event, "");
  EXPECT_EQ(pump.wait_ms, 250u);

  ParsedLine event = torvane_cli::ParseLine("wait DataEvent");
  ASSERT_EQ(event.kind, Kind::kWait);
  EXPECT_EQ(event.wait_event, "DataEvent");
  // With an event and no number, wait_ms is the time limit and falls back to the default.
  EXPECT_EQ(event.wait_ms, torvane_cli::kDefaultWaitMs);

  ParsedLine bounded = torvane_cli::ParseLine("wait StatusUpdateEvent 3600000");
  EXPECT_EQ(bounded.wait_event, "StatusUpdateEvent");
  // 3600000 ms, one hour, is the maximum itself and is accepted; the WaitTooLong row below has one
  // more and is refused.
  EXPECT_EQ(bounded.wait_ms, torvane_cli::kMaxWaitMs);
}

struct BadLineCase {
  const char* name;
  std::string line;
  const char* error_part;
};

class BadLineTest : public testing::TestWithParam<BadLineCase> {};

TEST_P(BadLineTest, SaysWhatWasExpected) {
  ParsedLine line = torvane_cli::ParseLine(GetParam().line);
  ASSERT_EQ(line.kind, Kind::kError);
  EXPECT_NE(line.error.find(GetParam().error_part), std::string::npos) << line.error;
}

// Columns count from 1 over the whole line, not from the start of the JSON. In BadJson the faulty
// brace is byte 13 of the JSON, which starts 15 bytes into the line, so it is reported at 13 + 15
// + 1 = 29. RangeJson has no position to report and gets the other wording. Junk and
// SimControlBytes pass their lengths, 5 and 11; for Junk this keeps the NUL and the z after it.
// WaitHugeNumber exceeds 64 bits and must not wrap round to a short wait.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadLineTest,
    testing::Values(
        BadLineCase{"DigitFirst", "9lives", "expected a method name"},
        BadLineCase{"Punctuation", "open-cash", "expected a method name"},
        BadLineCase{"JsonWithoutBlank", "endDeposit{\"end_deposit\":1}",
                    "a blank goes between a method and its JSON"},
        BadLineCase{"Junk", std::string("\x01\x02\xff\x00z", 5), "\"\\x01\\x02\\xff\\x00z\""},
        BadLineCase{"LongName", std::string(200, 'a'), "expected a method name"},
        BadLineCase{"BadJson", "dispenseChange {\"dispense\": }",
                    "arguments of dispenseChange; at column 29: syntax error"},
        BadLineCase{"RangeJson", "dispenseChange {\"dispense\": 1e999}",
                    "arguments of dispenseChange cannot be sent"},
        BadLineCase{"HelpWithWords", "help me", "expected nothing after `help`"},
        BadLineCase{"QuitWithWords", "quit now", "expected nothing after `quit`"},
        BadLineCase{"SimAlone", "sim", "expected an action after `sim`"},
        BadLineCase{"SimControlBytes", std::string("sim insert\x01", 11), "expected plain text"},
        BadLineCase{"WaitAlone", "wait", "nothing to wait for"},
        BadLineCase{"WaitTooLong", "wait 3600001", "is not a time"},
        BadLineCase{"WaitHugeNumber", "wait 99999999999999999999", "is not a time"},
        BadLineCase{"WaitBadEvent", "wait Data-Event", "neither a time nor an event name"},
        BadLineCase{"WaitBadTime", "wait DataEvent soon", "is not a time"},
        BadLineCase{"WaitTooManyWords", "wait DataEvent 10 20", "too many words"}),
    CaseName<BadLineCase>);

// --------------------------------------------------------------------------------------------
// Readable text.

TEST(ReadableText, EscapesWhatATerminalWouldTakeAsControl) {
  // A limit of 0 means no cut. The length 9 counts the bytes: quote, backslash and newline get
  // short escapes, 1b and the stray ff become \x escapes, and the valid three-byte character at
  // the end passes through unchanged.
  EXPECT_EQ(torvane_cli::Printable(std::string("a\"\\\n\x1b\xff\xe3\x81\x82", 9), 0),
            "\"a\\\"\\\\\\n\\x1b\\xff\xe3\x81\x82\"");
  // Cut at a character, never inside one.
  EXPECT_EQ(torvane_cli::Printable("\xe3\x81\x82\xe3\x81\x82", 4), "\"\xe3\x81\x82\xe3\x81\x82\"");
  // The limit counts characters: the six bytes above are two characters and fit within 4, while
  // "abcdef" is cut after 3. The ellipsis (bytes e2 80 a6) comes on top of the limit and marks
  // that something was left out.
  EXPECT_EQ(torvane_cli::Printable("abcdef", 3), "\"abc\xe2\x80\xa6\"");
}

TEST(ReadableText, ShowsValuesShort) {
  EncodableValue reply(EncodableMap{{EncodableValue("code"), EncodableValue(0)},
                                     {EncodableValue("message"), EncodableValue("success")},
                                     {EncodableValue("value"), EncodableValue(int64_t{1500})}});
  // Keys that are plain words stand without quotes, while "two words" below needs them because of
  // its blank. String values are quoted in any case, and the int64 1500 looks the same as an int32
  // would.
  EXPECT_EQ(torvane_cli::Readable(reply), "{code: 0, message: \"success\", value: 1500}");
  EXPECT_EQ(torvane_cli::Readable(EncodableValue(EncodableMap{
                {EncodableValue("two words"), EncodableValue(EncodableList{EncodableValue(1.5)})}})),
            "{\"two words\": [1.5]}");
}

}  // namespace
