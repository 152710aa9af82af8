// The standard codec: exact bytes for every type, size prefix and alignment case, round trips,
// method calls and envelopes, and malformed or truncated input.
#include <flutter/encodable_value.h>
#include <flutter/method_call.h>
#include <flutter/method_result_functions.h>
#include <flutter/standard_message_codec.h>
#include <flutter/standard_method_codec.h>
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <any>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "app_engine.h"
#include "stderr_capture.h"

namespace {

using flutter::CustomEncodableValue;
using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;
using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

// The part of the decoder's standard error text that marks a read past the end of the input.
// Decoding often still returns a value in that case, so the tests look for this text to see the
// failure.
constexpr char kInvalidRead[] = "Invalid read in StandardCodecByteStreamReader";

// Lets the tables below join a fixed header with repeated or shared bytes. The left operand has to
// be written as Bytes{...}, since a bare braced list cannot be an operand of +.
Bytes operator+(Bytes lhs, const Bytes& rhs) {
  lhs.insert(lhs.end(), rhs.begin(), rhs.end());
  return lhs;
}

Bytes Repeat(size_t count, uint8_t byte) {
  return Bytes(count, byte);
}

template <typename T>
Bytes RawBytes(T value) {
  Bytes bytes(sizeof(T));
  std::memcpy(bytes.data(), &value, sizeof(T));
  return bytes;
}

// The default instance, with no serializer of the tests' own, so it knows the standard types only.
// The custom value test depends on that.
const flutter::StandardMessageCodec& MessageCodec() {
  return flutter::StandardMessageCodec::GetInstance();
}

const flutter::StandardMethodCodec& MethodCodec() {
  return flutter::StandardMethodCodec::GetInstance();
}

Bytes Encode(const EncodableValue& value) {
  return *MessageCodec().EncodeMessage(value);
}

// Holds bytes so that the last one sits just before a page the process may not touch: a read
// past the end crashes the test.
class GuardedBuffer {
 public:
  // With 4096-byte pages, 10 bytes give data_pages = 4105 / 4096 + 1 = 2. Three pages are
  // allocated, the third is made inaccessible, and the data starts at 8192 - 10 = 8182, so offset
  // 10 is the first forbidden byte. With no bytes, data_pages is 1 and data_ points at the
  // forbidden page itself, so reading even one byte crashes.
  explicit GuardedBuffer(const Bytes& bytes) {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    page_ = info.dwPageSize;
    size_t data_pages = (bytes.size() + page_ - 1) / page_ + 1;
    base_ = static_cast<uint8_t*>(
        ::VirtualAlloc(nullptr, (data_pages + 1) * page_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old_protection = 0;
    ::VirtualProtect(base_ + data_pages * page_, page_, PAGE_NOACCESS, &old_protection);
    data_ = base_ + data_pages * page_ - bytes.size();
    // An empty vector's data() may be null, which memcpy must not be given even for a size of
    // zero.
    if (!bytes.empty()) {
      std::memcpy(data_, bytes.data(), bytes.size());
    }
    size_ = bytes.size();
  }
  // MEM_RELEASE frees the whole reservation, guard page included, and requires a size of 0.
  ~GuardedBuffer() { ::VirtualFree(base_, 0, MEM_RELEASE); }
  // A copy would hold the same base_ and release the pages a second time.
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  size_t page_ = 0;
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Records which outcome a result got, as text: Success(), Success(<value>),
// Error("code", "message", <details or ->), NotImplemented.
class RecordingResult : public flutter::MethodResult<EncodableValue> {
 public:
  // Each outcome is appended, not assigned, so a result answered twice shows both texts and fails
  // the comparison. It stays empty if the result is never answered.
  std::string outcome;

 protected:
  // A null pointer means success without a value and gives Success(), which differs from a pointer
  // to a null value.
  void SuccessInternal(const EncodableValue* result) override {
    outcome += result ? "Success(" + engine_driver::Describe(*result) + ")" : "Success()";
  }
  void ErrorInternal(const std::string& code,
                     const std::string& message,
                     const EncodableValue* details) override {
    outcome += "Error(\"" + code + "\", \"" + message + "\", " +
               (details ? engine_driver::Describe(*details) : "-") + ")";
  }
  void NotImplementedInternal() override { outcome += "NotImplemented"; }
};

// ---------------------------------------------------------------------------------------------
// EncodableValue.

static_assert(std::is_same_v<std::variant_alternative_t<12, EncodableValue::super>,
                             CustomEncodableValue>);
// The float list comes after the custom type, not beside the other typed lists. Values of
// different types compare by this position, so OrderIsByTypeThenValue expects a float list to sort
// after a map.
static_assert(std::is_same_v<std::variant_alternative_t<13, EncodableValue::super>,
                             std::vector<float>>);
static_assert(!std::is_convertible_v<int32_t, EncodableValue>, "conversions are explicit");
static_assert(!std::is_convertible_v<const char*, EncodableValue>, "conversions are explicit");
static_assert(!std::is_convertible_v<std::string, EncodableValue>, "conversions are explicit");
// This exception lets the tests put a CustomEncodableValue straight into an EncodableList or
// assign it to an EncodableValue without naming the conversion.
static_assert(std::is_convertible_v<CustomEncodableValue, EncodableValue>,
              "custom values convert implicitly");
static_assert(std::is_same_v<EncodableMap::key_compare, std::less<EncodableValue>>);

TEST(EncodableValueTest, ConstructorsPickTheAlternativeOfTheArgument) {
  EXPECT_TRUE(std::holds_alternative<int32_t>(EncodableValue(42)));
  EXPECT_TRUE(std::holds_alternative<int64_t>(EncodableValue(INT64_C(42))));
  EXPECT_TRUE(std::holds_alternative<double>(EncodableValue(3.14)));
  // A string literal is a pointer, which also converts to bool, so this checks that the string
  // alternative is chosen. The assignment of "text" below checks the same for operator=.
  EXPECT_TRUE(std::holds_alternative<std::string>(EncodableValue("x")));
  EXPECT_TRUE(std::holds_alternative<bool>(EncodableValue(true)));
  EXPECT_TRUE(EncodableValue().IsNull());
  // A false value is still a value: only the empty alternative counts as null.
  EXPECT_FALSE(EncodableValue(false).IsNull());
  EncodableValue assigned;
  assigned = "text";
  EXPECT_EQ(assigned, EncodableValue(std::string("text")));
}

TEST(EncodableValueTest, LongValueWidensInt32AndKeepsInt64) {
  EXPECT_EQ(EncodableValue(-7).LongValue(), -7);
  // The value needs more than 32 bits, so a result cut to int32 would show up here.
  EXPECT_EQ(EncodableValue(INT64_C(1) << 40).LongValue(), INT64_C(1) << 40);
}

// The type decides before the value does, so int32 2 sorts before int64 -5 although it is the
// larger number. EncodableMap relies on this order for its keys, and through it for the order in
// which entries are encoded.
TEST(EncodableValueTest, OrderIsByTypeThenValue) {
  // Strictly increasing.
  const std::vector<EncodableValue> values = {
      EncodableValue(),
      EncodableValue(false),
      EncodableValue(true),
      EncodableValue(-1),
      EncodableValue(2),
      EncodableValue(INT64_C(-5)),
      EncodableValue(INT64_C(5)),
      EncodableValue(0.5),
      EncodableValue("a"),
      EncodableValue("b"),
      EncodableValue(std::vector<uint8_t>{1}),
      EncodableValue(std::vector<int32_t>{1}),
      EncodableValue(std::vector<int64_t>{1}),
      EncodableValue(std::vector<double>{1}),
      EncodableValue(EncodableList{}),
      EncodableValue(EncodableMap{}),
      EncodableValue(std::vector<float>{1}),
  };
  // Compares all 136 pairs of the 17 values in both directions, not just neighbours, and each
  // value with itself. A new entry must go at its sorted place in the list.
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_FALSE(values[i] < values[i]) << engine_driver::Describe(values[i]);
    for (size_t j = i + 1; j < values.size(); ++j) {
      EXPECT_TRUE(values[i] < values[j])
          << engine_driver::Describe(values[i]) << " < " << engine_driver::Describe(values[j]);
      EXPECT_FALSE(values[j] < values[i])
          << engine_driver::Describe(values[j]) << " < " << engine_driver::Describe(values[i]);
    }
  }
}

TEST(EncodableValueTest, Int32AndInt64AreDifferentMapKeys) {
  EncodableMap map;
  map[EncodableValue(5)] = EncodableValue("int32");
  map[EncodableValue(INT64_C(5))] = EncodableValue("int64");
  EXPECT_EQ(map.size(), 2u);
  // A lookup has to use the integer type the key was stored with: int32 5 finds its own entry and
  // not the int64 one.
  EXPECT_EQ(map[EncodableValue(5)], EncodableValue("int32"));
}

TEST(EncodableValueTest, CustomValuesAreEqualOnlyToThemselves) {
  EncodableValue custom = CustomEncodableValue(std::any(5));
  EncodableValue copy = custom;
  EXPECT_EQ(custom, custom);
  // The copy wraps the same 5 and still differs, so a test cannot compare a custom value with an
  // expected one. It has to unwrap the std::any, as the last line does, and any_cast throws if the
  // type is not exactly int.
  EXPECT_FALSE(custom == copy);
  const auto& wrapped = std::get<CustomEncodableValue>(custom);
  EXPECT_EQ(std::any_cast<int>(static_cast<const std::any&>(wrapped)), 5);
}

// ---------------------------------------------------------------------------------------------
// Values.

struct ValueCase {
  const char* name;
  // Both directions are tested from this pair: the value must encode to exactly these bytes, and
  // the bytes must decode to an equal value. A case that holds in one direction only needs a test
  // of its own.
  EncodableValue value;
  Bytes bytes;
};

// Doubles and floats are IEEE 754 with the low byte first: 1.0 is 0x3ff0000000000000, so its bytes
// end in f0 3f, and 2.5f is 0x40200000, which ends in 20 40.
const Bytes kOneDouble = {0, 0, 0, 0, 0, 0, 0xf0, 0x3f};       // 1.0
const Bytes kTwoAndAHalf = {0, 0, 0, 0, 0, 0, 0x04, 0x40};     // 2.5
const Bytes kOneFloat = {0, 0, 0x80, 0x3f};                    // 1.0f
const Bytes kTwoAndAHalfFloat = {0, 0, 0x20, 0x40};            // 2.5f

// A size up to 253 takes one byte. From 254 to 0xffff it is 0xfe and two bytes, and above that
// 0xff and four bytes, low byte first. The string cases sit on both sides of these limits: 253
// gives fd, 254 gives fe fe 00, and 0x10000 gives ff 00 00 01 00.
std::vector<ValueCase> ValueCases() {
  std::vector<uint8_t> large_bytes(0x10000, 0x5a);
  // Padding is counted from the start of the whole buffer, not from the value's own tag. The map
  // with key "k" has 6 bytes up to the double's tag, so 2 zeros bring the number to offset 8,
  // while the list holding true and 1.0 has 4 bytes and needs 4 zeros. A single int64 gets no
  // padding, unlike an int64 list.
  return {
      {"null", EncodableValue(), {0x00}},
      {"true", EncodableValue(true), {0x01}},
      {"false", EncodableValue(false), {0x02}},
      {"int32 zero", EncodableValue(0), {0x03, 0, 0, 0, 0}},
      {"int32 negative", EncodableValue(-2), {0x03, 0xfe, 0xff, 0xff, 0xff}},
      {"int32 max", EncodableValue(INT32_MAX), {0x03, 0xff, 0xff, 0xff, 0x7f}},
      {"small int64 keeps its tag", EncodableValue(INT64_C(1)), Bytes{0x04, 1} + Repeat(7, 0)},
      {"int64", EncodableValue(INT64_C(0x0102030405060708)),
       {0x04, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
      {"double aligned to 8", EncodableValue(1.0), Bytes{0x06} + Repeat(7, 0) + kOneDouble},
      {"empty string", EncodableValue(""), {0x07, 0x00}},
      {"string", EncodableValue("abc"), {0x07, 0x03, 'a', 'b', 'c'}},
      {"string size counts UTF-8 bytes", EncodableValue("\xc3\xa9"), {0x07, 0x02, 0xc3, 0xa9}},
      {"string of 253 bytes", EncodableValue(std::string(253, 'a')),
       Bytes{0x07, 0xfd} + Repeat(253, 'a')},
      {"string of 254 bytes", EncodableValue(std::string(254, 'a')),
       Bytes{0x07, 0xfe, 0xfe, 0x00} + Repeat(254, 'a')},
      {"string of 0xffff bytes", EncodableValue(std::string(0xffff, 'a')),
       Bytes{0x07, 0xfe, 0xff, 0xff} + Repeat(0xffff, 'a')},
      {"string of 0x10000 bytes", EncodableValue(std::string(0x10000, 'a')),
       Bytes{0x07, 0xff, 0x00, 0x00, 0x01, 0x00} + Repeat(0x10000, 'a')},
      {"uint8 list", EncodableValue(std::vector<uint8_t>{1, 2, 0xff}), {0x08, 0x03, 1, 2, 0xff}},
      {"empty uint8 list", EncodableValue(std::vector<uint8_t>{}), {0x08, 0x00}},
      {"uint8 list of 0x10000 bytes", EncodableValue(large_bytes),
       Bytes{0x08, 0xff, 0x00, 0x00, 0x01, 0x00} + large_bytes},
      {"int32 list aligned to 4", EncodableValue(std::vector<int32_t>{1, -2}),
       {0x09, 0x02, 0, 0, 1, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff}},
      {"int64 list aligned to 8", EncodableValue(std::vector<int64_t>{3}),
       Bytes{0x0a, 0x01} + Repeat(6, 0) + Bytes{3} + Repeat(7, 0)},
      {"float32 list aligned to 4", EncodableValue(std::vector<float>{1.0f, 2.5f}),
       Bytes{0x0e, 0x02, 0, 0} + kOneFloat + kTwoAndAHalfFloat},
      {"float64 list aligned to 8", EncodableValue(std::vector<double>{1.0}),
       Bytes{0x0b, 0x01} + Repeat(6, 0) + kOneDouble},
      {"empty int32 list has no padding", EncodableValue(std::vector<int32_t>{}), {0x09, 0x00}},
      {"empty int64 list has no padding", EncodableValue(std::vector<int64_t>{}), {0x0a, 0x00}},
      {"empty float32 list has no padding", EncodableValue(std::vector<float>{}), {0x0e, 0x00}},
      {"empty float64 list has no padding", EncodableValue(std::vector<double>{}), {0x0b, 0x00}},
      {"empty list", EncodableValue(EncodableList{}), {0x0c, 0x00}},
      {"list", EncodableValue(EncodableList{EncodableValue(1), EncodableValue("a")}),
       {0x0c, 0x02, 0x03, 1, 0, 0, 0, 0x07, 0x01, 'a'}},
      {"double in a list aligned from the buffer start",
       EncodableValue(EncodableList{EncodableValue(true), EncodableValue(1.0)}),
       Bytes{0x0c, 0x02, 0x01, 0x06, 0, 0, 0, 0} + kOneDouble},
      {"int32 list in a list aligned from the buffer start",
       EncodableValue(EncodableList{EncodableValue("a"), EncodableValue(std::vector<int32_t>{7})}),
       {0x0c, 0x02, 0x07, 0x01, 'a', 0x09, 0x01, 0x00, 7, 0, 0, 0}},
      {"list of 254 elements", EncodableValue(EncodableList(254)),
       Bytes{0x0c, 0xfe, 0xfe, 0x00} + Repeat(254, 0x00)},
      {"empty map", EncodableValue(EncodableMap{}), {0x0d, 0x00}},
      {"map in key order",
       EncodableValue(EncodableMap{{EncodableValue("b"), EncodableValue(1)},
                                   {EncodableValue("a"), EncodableValue(2)}}),
       {0x0d, 0x02, 0x07, 0x01, 'a', 0x03, 2, 0, 0, 0, 0x07, 0x01, 'b', 0x03, 1, 0, 0, 0}},
      {"map keys ordered by type first",
       EncodableValue(EncodableMap{{EncodableValue("x"), EncodableValue(0)},
                                   {EncodableValue(INT64_C(5)), EncodableValue(1)},
                                   {EncodableValue(5), EncodableValue(2)},
                                   {EncodableValue(true), EncodableValue(3)},
                                   {EncodableValue(false), EncodableValue(6)},
                                   {EncodableValue(), EncodableValue(4)}}),
       Bytes{0x0d, 0x06} + Bytes{0x00, 0x03, 4, 0, 0, 0} + Bytes{0x02, 0x03, 6, 0, 0, 0} +
           Bytes{0x01, 0x03, 3, 0, 0, 0} + Bytes{0x03, 5, 0, 0, 0, 0x03, 2, 0, 0, 0} +
           Bytes{0x04, 5, 0, 0, 0, 0, 0, 0, 0, 0x03, 1, 0, 0, 0} +
           Bytes{0x07, 0x01, 'x', 0x03, 0, 0, 0, 0}},
      {"int32 keys in numeric order",
       EncodableValue(EncodableMap{{EncodableValue(10), EncodableValue()},
                                   {EncodableValue(-1), EncodableValue()}}),
       {0x0d, 0x02, 0x03, 0xff, 0xff, 0xff, 0xff, 0x00, 0x03, 10, 0, 0, 0, 0x00}},
      {"double in a map aligned from the buffer start",
       EncodableValue(EncodableMap{{EncodableValue("k"), EncodableValue(2.5)}}),
       Bytes{0x0d, 0x01, 0x07, 0x01, 'k', 0x06, 0, 0} + kTwoAndAHalf},
  };
}

TEST(StandardMessageCodecTest, EncodesEachValueToItsBytes) {
  // Mismatches here are not fatal, so one wrong encoding does not hide the cases after it.
  for (const ValueCase& test_case : ValueCases()) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EQ(Encode(test_case.value), test_case.bytes);
  }
}

TEST(StandardMessageCodecTest, DecodesEachEncodingBackToItsValue) {
  for (const ValueCase& test_case : ValueCases()) {
    SCOPED_TRACE(test_case.name);
    // The decoder reports bad reads on standard error and may still return a value, so a correct
    // value alone does not prove a clean decode. The output has to be empty as well.
    StderrCapture capture;
    std::unique_ptr<EncodableValue> decoded = MessageCodec().DecodeMessage(test_case.bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, test_case.value);
    EXPECT_EQ(capture.Finish(), "");
  }
}

TEST(StandardMessageCodecTest, EmptyTypedListBeforeMoreDataIsMisreadAsTheReaderAlwaysAligns) {
  // The list header, the null and the empty int32 list take 5 bytes, and the writer puts the int32
  // directly after them at offset 5. The reader goes on at offset 8, inside that int32, where it
  // finds a 0 and takes it for a null.
  const EncodableValue value(EncodableList{
      EncodableValue(), EncodableValue(std::vector<int32_t>{}), EncodableValue(5)});
  const Bytes written = Encode(value);
  ASSERT_EQ(written, (Bytes{0x0c, 0x03, 0x00, 0x09, 0x00, 0x03, 5, 0, 0, 0}));
  // The reader skips to offset 8 after the empty list's count, so the 5 is lost.
  EXPECT_EQ(*MessageCodec().DecodeMessage(written),
            EncodableValue(EncodableList{EncodableValue(),
                                         EncodableValue(std::vector<int32_t>{}),
                                         EncodableValue()}));
  // The same list with the padding that the app's side writes reads correctly.
  const Bytes padded = {0x0c, 0x03, 0x00, 0x09, 0x00, 0, 0, 0, 0x03, 5, 0, 0, 0};
  // Three zeros after the count move the int32's tag from offset 5 to offset 8, where the reader
  // looks for it. The value is thus readable from this form, though Encode does not produce it.
  EXPECT_EQ(*MessageCodec().DecodeMessage(padded), value);
}

// The digits come back as an ordinary string, which would be encoded with tag 0x07. The case does
// not round-trip, so it is kept out of ValueCases.
TEST(StandardMessageCodecTest, LargeIntTagIsReadAsAString) {
  EXPECT_EQ(*MessageCodec().DecodeMessage(Bytes{0x05, 0x03, '1', '2', '3'}),
            EncodableValue("123"));
}

TEST(StandardMessageCodecTest, EmptyMessageDecodesToNull) {
  // No bytes at all is a valid message for null. The pointer itself is set, so callers can
  // dereference it.
  std::unique_ptr<EncodableValue> decoded = MessageCodec().DecodeMessage(Bytes{});
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->IsNull());
}

TEST(StandardMessageCodecTest, CustomValueIsWrittenAsNullWithAMessage) {
  StderrCapture capture;
  Bytes bytes = Encode(EncodableValue(EncodableList{CustomEncodableValue(std::any(1))}));
  // The list's count stays 1 and a null takes the custom value's place, so the bytes remain a
  // well-formed list and only the message tells that something was lost.
  EXPECT_EQ(bytes, (Bytes{0x0c, 0x01, 0x00}));
  EXPECT_THAT(capture.Finish(),
              HasSubstr("Unhandled custom type in StandardCodecSerializer::WriteValue. Custom "
                        "types require codec extensions."));
}

// ---------------------------------------------------------------------------------------------
// Method calls and envelopes.

struct BytesCase {
  const char* name;
  Bytes actual;
  Bytes expected;
};

// MethodCall takes ownership of its arguments, so the caller's value is copied. A null pointer
// means a call without arguments, which is encoded with the same 0x00 as a null value.
Bytes EncodeCall(const std::string& method, const EncodableValue* arguments) {
  std::unique_ptr<EncodableValue> owned;
  if (arguments) {
    owned = std::make_unique<EncodableValue>(*arguments);
  }
  return *MethodCodec().EncodeMethodCall(flutter::MethodCall<EncodableValue>(method, std::move(owned)));
}

TEST(StandardMethodCodecTest, EncodesCallsAndEnvelopes) {
  const EncodableValue one(1);
  const EncodableValue half(2.5);
  const EncodableValue null_value;
  // A call is its name followed by its arguments. An envelope starts with a flag byte, 0 for
  // success and 1 for error, and an error then holds code, message and details. That flag counts
  // for alignment: a successful 2.5 has flag and tag before it and needs 6 zeros, while in the
  // last case 6 bytes precede the number and 2 zeros are enough.
  const std::vector<BytesCase> cases = {
      {"call without arguments writes null", EncodeCall("m", nullptr), {0x07, 0x01, 'm', 0x00}},
      {"call with arguments", EncodeCall("m", &one), {0x07, 0x01, 'm', 0x03, 1, 0, 0, 0}},
      {"call aligns from the method name's tag", EncodeCall("ab", &half),
       Bytes{0x07, 0x02, 'a', 'b', 0x06, 0, 0, 0} + kTwoAndAHalf},
      {"success without a value", *MethodCodec().EncodeSuccessEnvelope(), {0x00, 0x00}},
      {"success with null", *MethodCodec().EncodeSuccessEnvelope(&null_value), {0x00, 0x00}},
      {"success with a value", *MethodCodec().EncodeSuccessEnvelope(&one),
       {0x00, 0x03, 1, 0, 0, 0}},
      {"success aligns from the flag byte", *MethodCodec().EncodeSuccessEnvelope(&half),
       Bytes{0x00, 0x06, 0, 0, 0, 0, 0, 0} + kTwoAndAHalf},
      {"error with only a code", *MethodCodec().EncodeErrorEnvelope("c"),
       {0x01, 0x07, 0x01, 'c', 0x00, 0x00}},
      {"error with an empty message writes null", *MethodCodec().EncodeErrorEnvelope("c", ""),
       {0x01, 0x07, 0x01, 'c', 0x00, 0x00}},
      {"error with a message", *MethodCodec().EncodeErrorEnvelope("c", "m"),
       {0x01, 0x07, 0x01, 'c', 0x07, 0x01, 'm', 0x00}},
      {"error with details", *MethodCodec().EncodeErrorEnvelope("c", "m", &one),
       {0x01, 0x07, 0x01, 'c', 0x07, 0x01, 'm', 0x03, 1, 0, 0, 0}},
      {"error details align from the flag byte", *MethodCodec().EncodeErrorEnvelope("c", "", &half),
       Bytes{0x01, 0x07, 0x01, 'c', 0x00, 0x06, 0, 0} + kTwoAndAHalf},
  };
  for (const BytesCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    EXPECT_EQ(test_case.actual, test_case.expected);
  }
}

struct CallDecodeCase {
  const char* name;
  Bytes bytes;
  // False when DecodeMethodCall is to return null. The method and arguments below are then not
  // compared.
  bool decodes;
  std::string method;
  EncodableValue arguments;
  // Part of the expected standard error text. Empty means that nothing may be printed.
  std::string messages;
};

TEST(StandardMethodCodecTest, DecodesMethodCalls) {
  // Missing arguments and a bad name are treated differently: without arguments the call is still
  // returned, with a null value and an invalid read message, but without a string as its name
  // there is no call at all.
  const std::vector<CallDecodeCase> cases = {
      {"with arguments", {0x07, 0x01, 'm', 0x03, 1, 0, 0, 0}, true, "m", EncodableValue(1), ""},
      {"with null arguments", {0x07, 0x01, 'm', 0x00}, true, "m", EncodableValue(), ""},
      {"trailing bytes are ignored", {0x07, 0x01, 'm', 0x00, 0xff, 0xff}, true, "m",
       EncodableValue(), ""},
      {"missing arguments read as null", {0x07, 0x01, 'm'}, true, "m", EncodableValue(),
       kInvalidRead},
      {"name that is not a string", {0x03, 1, 0, 0, 0, 0x00}, false, "", EncodableValue(),
       "Invalid method call; method name is not a string."},
      {"empty message", {}, false, "", EncodableValue(),
       "Invalid method call; method name is not a string."},
  };
  for (const CallDecodeCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    StderrCapture capture;
    auto call = MethodCodec().DecodeMethodCall(test_case.bytes);
    std::string messages = capture.Finish();
    // The empty string is a substring of any text, so HasSubstr would accept whatever was printed.
    // Silence needs an exact comparison.
    if (test_case.messages.empty()) {
      EXPECT_EQ(messages, "");
    } else {
      EXPECT_THAT(messages, HasSubstr(test_case.messages));
    }
    // A wrong result here ends the whole test, leaving out the remaining cases.
    ASSERT_EQ(call != nullptr, test_case.decodes);
    if (call) {
      EXPECT_EQ(call->method_name(), test_case.method);
      // Decoding always gives an arguments value, null when there were none.
      ASSERT_NE(call->arguments(), nullptr);
      EXPECT_EQ(*call->arguments(), test_case.arguments);
    }
  }
}

struct EnvelopeCase {
  const char* name;
  Bytes bytes;
  // The expected return value. When it is false the outcome is empty, because a refused envelope
  // does not answer the result.
  bool decodes;
  std::string outcome;
};

TEST(StandardMethodCodecTest, DecodesResponseEnvelopes) {
  // A null value in a success envelope arrives as Success() without a value, and a null error
  // message arrives as an empty string. Neither can be told apart from its counterpart after
  // decoding.
  const std::vector<EnvelopeCase> cases = {
      {"success with null calls Success()", {0x00, 0x00}, true, "Success()"},
      {"success with a value", {0x00, 0x03, 7, 0, 0, 0}, true, "Success(7)"},
      {"error with null message and details", {0x01, 0x07, 0x01, 'c', 0x00, 0x00}, true,
       "Error(\"c\", \"\", -)"},
      {"error with everything", {0x01, 0x07, 0x01, 'c', 0x07, 0x01, 'm', 0x03, 1, 0, 0, 0}, true,
       "Error(\"c\", \"m\", 1)"},
      {"unknown flag", {0x02, 0x00}, false, ""},
      {"error code that is not a string", {0x01, 0x03, 1, 0, 0, 0, 0x00, 0x00}, false, ""},
      {"error message that is neither string nor null", {0x01, 0x07, 0x01, 'c', 0x01, 0x00}, false,
       ""},
  };
  for (const EnvelopeCase& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    RecordingResult result;
    EXPECT_EQ(MethodCodec().DecodeAndProcessResponseEnvelope(test_case.bytes.data(),
                                                             test_case.bytes.size(), &result),
              test_case.decodes);
    // Compared for refused envelopes too, to show that none of the result's methods ran. A caller
    // then has only the returned false to go by.
    EXPECT_EQ(result.outcome, test_case.outcome);
  }
}

// ---------------------------------------------------------------------------------------------
// Malformed and truncated input.

EncodableValue EveryKindOfValue() {
  // The 300-byte key takes a three-byte size, so the cuts also fall inside a size prefix. The last
  // byte of the encoding is the empty list's count, which the reader needs, so even the longest
  // prefix is incomplete.
  return EncodableValue(EncodableMap{
      {EncodableValue("all"),
       EncodableValue(EncodableList{
           EncodableValue(), EncodableValue(true), EncodableValue(false), EncodableValue(-7),
           EncodableValue(INT64_C(1) << 40), EncodableValue(2.5), EncodableValue("text"),
           EncodableValue(std::vector<uint8_t>{1, 2, 3}), EncodableValue(std::vector<int32_t>{1, 2}),
           EncodableValue(std::vector<int64_t>{3}), EncodableValue(std::vector<float>{1.5f}),
           EncodableValue(std::vector<double>{2.5}),
           EncodableValue(EncodableMap{{EncodableValue("k"), EncodableValue("v")}})})},
      // Sorted last: an empty typed list is only read back correctly at the end.
      {EncodableValue(std::string(300, 'z')), EncodableValue(std::vector<int32_t>{})},
  });
}

TEST(MalformedInputTest, EveryTruncatedPrefixFailsCleanlyWithinTheBuffer) {
  const EncodableValue value = EveryKindOfValue();
  const Bytes message = Encode(value);
  // Shows that the whole message decodes correctly, so that the failures below come from the cut
  // and not from the value.
  ASSERT_EQ(*MessageCodec().DecodeMessage(message), value);
  const Bytes call = EncodeCall("method", &value);
  const Bytes success = *MethodCodec().EncodeSuccessEnvelope(&value);
  const Bytes error = *MethodCodec().EncodeErrorEnvelope("code", "message", &value);

  // Starts at 1, because an empty message is valid and decodes to null. The loops for calls and
  // envelopes start at 0, as these need at least a name or a flag byte.
  for (size_t length = 1; length < message.size(); ++length) {
    SCOPED_TRACE("message prefix of " + std::to_string(length));
    // A new buffer for each length puts the guard page directly after the last byte kept, so a
    // decoder that reads one byte too far crashes at that length.
    GuardedBuffer prefix(Bytes(message.begin(), message.begin() + static_cast<ptrdiff_t>(length)));
    StderrCapture capture;
    std::unique_ptr<EncodableValue> decoded = MessageCodec().DecodeMessage(prefix.data(), prefix.size());
    EXPECT_THAT(capture.Finish(), HasSubstr(kInvalidRead));
    EXPECT_TRUE(decoded);
  }
  for (size_t length = 0; length < call.size(); ++length) {
    SCOPED_TRACE("method call prefix of " + std::to_string(length));
    GuardedBuffer prefix(Bytes(call.begin(), call.begin() + static_cast<ptrdiff_t>(length)));
    StderrCapture capture;
    // The returned call is not checked, as it depends on the cut: inside the name there is none,
    // while after it the call is returned with whatever arguments could be read.
    MethodCodec().DecodeMethodCall(prefix.data(), prefix.size());
    EXPECT_THAT(capture.Finish(), HasSubstr(kInvalidRead));
  }
  // The two envelopes place the same value at different offsets, so the cuts meet different
  // padding.
  for (const Bytes* envelope : {&success, &error}) {
    for (size_t length = 0; length < envelope->size(); ++length) {
      SCOPED_TRACE("envelope prefix of " + std::to_string(length));
      GuardedBuffer prefix(
          Bytes(envelope->begin(), envelope->begin() + static_cast<ptrdiff_t>(length)));
      StderrCapture capture;
      RecordingResult result;
      MethodCodec().DecodeAndProcessResponseEnvelope(prefix.data(), prefix.size(), &result);
      EXPECT_THAT(capture.Finish(), HasSubstr(kInvalidRead));
    }
  }
}

TEST(MalformedInputTest, SizePrefixLargerThanTheRestGivesNullWithoutAllocatingIt) {
  // Each count is held against the bytes that remain. A list element takes at least one byte, so 3
  // elements cannot fit in 2 bytes, and a map entry takes at least two, so 2 entries cannot fit in
  // 3. The int32 list claims 65535 elements with room for one.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"string claiming 4 GiB", {0x07, 0xff, 0xff, 0xff, 0xff, 0xff, 'a'}},
      {"string claiming 0xffff bytes", {0x07, 0xfe, 0xff, 0xff, 'a', 'b'}},
      {"large int claiming 4 GiB", {0x05, 0xff, 0xff, 0xff, 0xff, 0xff}},
      {"uint8 list claiming 4 GiB", {0x08, 0xff, 0xff, 0xff, 0xff, 0xff}},
      {"int32 list claiming more than is left", {0x09, 0xfe, 0xff, 0xff, 1, 0, 0, 0}},
      {"int64 list claiming 4 GiB", {0x0a, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0, 1}},
      {"float32 list claiming 4 GiB", {0x0e, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0}},
      {"float64 list claiming 4 GiB", {0x0b, 0xff, 0xff, 0xff, 0xff, 0xff, 0, 0}},
      {"list claiming 4 GiB", {0x0c, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00}},
      {"list claiming more elements than bytes", {0x0c, 0x03, 0x00, 0x00}},
      {"map claiming 4 GiB", {0x0d, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00}},
      {"map claiming more entries than bytes", {0x0d, 0x02, 0x00, 0x00, 0x00}},
  };
  for (const auto& test_case : cases) {
    SCOPED_TRACE(test_case.first);
    GuardedBuffer buffer(test_case.second);
    StderrCapture capture;
    std::unique_ptr<EncodableValue> decoded = MessageCodec().DecodeMessage(buffer.data(), buffer.size());
    EXPECT_THAT(capture.Finish(), HasSubstr(kInvalidRead));
    ASSERT_TRUE(decoded);
    // The value whose size is wrong becomes null as a whole. A list is not returned with just the
    // elements that were present.
    EXPECT_TRUE(decoded->IsNull()) << engine_driver::Describe(*decoded);
  }
}

TEST(MalformedInputTest, UnknownTagPrintsItsNumberAndGivesNull) {
  // Tags are printed in decimal, so 0x0f appears as 15. In the list, the unknown tag uses up only
  // its own byte and becomes a null, and reading goes on with the int32 that follows.
  const std::vector<std::tuple<const char*, Bytes, EncodableValue, std::string>> cases = {
      {"first unused tag", {0x0f}, EncodableValue(),
       "Unknown type in StandardCodecSerializer::ReadValueOfType: 15"},
      {"extension tag", {0x80}, EncodableValue(),
       "Unknown type in StandardCodecSerializer::ReadValueOfType: 128"},
      {"inside a list", {0x0c, 0x02, 0xff, 0x03, 1, 0, 0, 0},
       EncodableValue(EncodableList{EncodableValue(), EncodableValue(1)}),
       "Unknown type in StandardCodecSerializer::ReadValueOfType: 255"},
  };
  for (const auto& [name, bytes, expected, message] : cases) {
    SCOPED_TRACE(name);
    StderrCapture capture;
    std::unique_ptr<EncodableValue> decoded = MessageCodec().DecodeMessage(bytes);
    EXPECT_THAT(capture.Finish(), HasSubstr(message));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, expected);
  }
}

TEST(MalformedInputTest, DeepNestingIsRefusedInsteadOfExhaustingTheStack) {
  Bytes deep;
  // Each pass opens a list with one element, which makes 100000 levels in about 200 KB. Sizes and
  // tags are all valid, so only a limit on depth can stop the decoder here.
  for (int i = 0; i < 100000; ++i) {
    deep.push_back(0x0c);
    deep.push_back(0x01);
  }
  deep.push_back(0x00);
  StderrCapture capture;
  std::unique_ptr<EncodableValue> decoded = MessageCodec().DecodeMessage(deep);
  EXPECT_THAT(capture.Finish(), HasSubstr(kInvalidRead));
  ASSERT_TRUE(decoded);
  // Checks only the outermost list, which survives, and leaves open at which depth reading
  // stopped.
  EXPECT_TRUE(std::holds_alternative<EncodableList>(*decoded));
}

TEST(MalformedInputTest, ReasonableNestingStillRoundTrips) {
  EncodableValue nested(EncodableList{EncodableValue(1)});
  // Together with the innermost list this makes 501 levels, which must decode without a message. A
  // depth limit has to lie above that and below the 100000 of the previous test.
  for (int i = 0; i < 500; ++i) {
    nested = EncodableValue(EncodableList{nested});
  }
  StderrCapture capture;
  std::unique_ptr<EncodableValue> decoded = MessageCodec().DecodeMessage(Encode(nested));
  EXPECT_EQ(capture.Finish(), "");
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, nested);
}

TEST(DescribeTest, GivesReadableText) {
  // The text keeps types apart that would otherwise look alike: int64 ends in L, a whole double
  // keeps its .0, and a typed list names its element type. Map entries appear in key order, so
  // "bytes" comes first although it was given last.
  EXPECT_EQ(engine_driver::Describe(EncodableValue(EncodableMap{
                {EncodableValue("code"), EncodableValue(0)},
                {EncodableValue("message"), EncodableValue("success")},
                {EncodableValue("value"), EncodableValue(INT64_C(1500))},
                {EncodableValue("list"), EncodableValue(EncodableList{EncodableValue(), EncodableValue(true), EncodableValue(2.5), EncodableValue(1.0)})},
                {EncodableValue("bytes"), EncodableValue(std::vector<int32_t>{1, -2})},
            })),
            "{\"bytes\": int32[1, -2], \"code\": 0, \"list\": [null, true, 2.5, 1.0], "
            "\"message\": \"success\", \"value\": 1500L}");
  // A reply goes through Describe as well. Its empty message is kept as "", so code, message and
  // details keep their places.
  EXPECT_EQ(engine_driver::Describe(engine_driver::MethodReply::Error("param error", "", EncodableValue(-1))),
            "error(\"param error\", \"\", -1)");
}

// Failed comparisons print values through PrintToString, so this keeps the messages of EXPECT_EQ
// readable in tests that compare values or replies.
TEST(DescribeTest, GoogleTestPrintsValuesAndRepliesWithIt) {
  EXPECT_EQ(::testing::PrintToString(EncodableValue(INT64_C(5))), "5L");
  EXPECT_EQ(::testing::PrintToString(engine_driver::MethodReply::Success(EncodableValue("ok"))),
            "success \"ok\"");
  EXPECT_EQ(::testing::PrintToString(engine_driver::MethodReply::NotImplemented()),
            "not implemented");
}

}  // namespace
