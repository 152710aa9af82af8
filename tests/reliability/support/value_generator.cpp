/*
 * Makes the names and arguments of random calls by rolling weighted choices between ordinary
 * values, edge values and raw random bits. MethodName and Arguments shape a call; Arguments builds
 * on Any, Map and RightValue, which end in the number and text helpers. Nesting stops because each
 * list or map hands its items one level less. All choices draw from the one shared random source,
 * so adding, removing or reordering a draw changes what a given seed produces from there on.
 */
#include "value_generator.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace reliability {
namespace {

using flutter::EncodableList;
using flutter::EncodableMap;
using flutter::EncodableValue;

// Every key the plugin reads, and near misses of them.
const std::vector<std::string>& KnownKeys() {
  static const std::vector<std::string> keys = {
      "end_deposit", "dispense", "cashCounts", "Bill", "Coin", "pData", "count", "cashInfo",
  };
  return keys;
}

// Characters of one to four UTF-8 bytes, U+0000 and the byte order mark among them.
const std::vector<std::string>& Utf8Characters() {
  // The NUL entry is built with a length, since a plain "\0" literal would convert to an empty
  // string and the character would be lost.
  static const std::vector<std::string> characters = {
      "a", "Z", "0", ";", ":", ",", std::string(1, '\0'), "\x7f", "\xc2\xa5" /* ¥ */,
      "\xc3\xa9" /* é */, "\xe2\x82\xac" /* € */, "\xe5\x86\x86" /* 円 */, "\xef\xbb\xbf" /* BOM */,
      "\xef\xbf\xbd" /* U+FFFD */, "\xef\xbf\xbf" /* U+FFFF */, "\xf0\x9f\x92\xb4" /* 💴 */,
      "\xf4\x8f\xbf\xbf" /* U+10FFFF */,
  };
  return characters;
}

// Byte sequences that are not UTF-8.
const std::vector<std::string>& BrokenSequences() {
  static const std::vector<std::string> sequences = {
      "\x80", "\xbf", "\xc0\x80", "\xc1\xbf", "\xe0\x80\x80", "\xed\xa0\x80" /* a surrogate */,
      "\xed\xbf\xbf", "\xf0\x80\x80\x80", "\xf4\x90\x80\x80" /* past U+10FFFF */, "\xf5\x80\x80\x80",
      "\xfe", "\xff", "\xc3", "\xe5\x86", "\xf0\x9f\x92", "\xc3\x28",
  };
  return sequences;
}

}  // namespace

// Above depth 0 the shares are 12 in 100 lists, 12 maps, 10 typed lists and 66 scalars. At depth 0
// the first two tests cannot pass, so rolls 0 to 33 all become typed lists. Any(3) can therefore
// hold three levels of lists or maps, and the innermost holds only typed lists and scalars.
EncodableValue ValueGenerator::Any(int depth) {
  const uint64_t roll = random_.Below(100);
  if (depth > 0 && roll < 12) return List(depth - 1);
  if (depth > 0 && roll < 24) return Map(depth - 1);
  if (roll < 34) return TypedList();
  return Scalar();
}

EncodableValue ValueGenerator::Scalar() {
  switch (random_.Below(8)) {
    case 0:
      return EncodableValue();
    case 1:
      return EncodableValue(random_.OneIn(2));
    case 2:
    case 3:
      return EncodableValue(Int32());
    case 4:
      return EncodableValue(Int64());
    case 5:
      return EncodableValue(Double());
    default:
      return EncodableValue(Text());
  }
}

EncodableValue ValueGenerator::TypedList() {
  // Mostly 0 to 8 elements, so empty lists are common; one list in 20 is redrawn with 9 to 5000.
  size_t length = static_cast<size_t>(random_.Below(9));
  if (random_.OneIn(20)) length = static_cast<size_t>(random_.Between(9, 5000));
  switch (random_.Below(5)) {
    case 0: {
      std::vector<uint8_t> list(length);
      for (uint8_t& item : list) item = random_.Byte();
      return EncodableValue(std::move(list));
    }
    case 1: {
      std::vector<int32_t> list(length);
      for (int32_t& item : list) item = Int32();
      return EncodableValue(std::move(list));
    }
    case 2: {
      std::vector<int64_t> list(length);
      for (int64_t& item : list) item = Int64();
      return EncodableValue(std::move(list));
    }
    case 3: {
      std::vector<float> list(length);
      for (float& item : list) item = static_cast<float>(Double());
      return EncodableValue(std::move(list));
    }
    default: {
      std::vector<double> list(length);
      for (double& item : list) item = Double();
      return EncodableValue(std::move(list));
    }
  }
}

EncodableValue ValueGenerator::List(int depth) {
  EncodableList list(static_cast<size_t>(random_.Below(6)));
  for (EncodableValue& item : list) item = Any(depth);
  return EncodableValue(std::move(list));
}

// The number of entries drawn is an upper bound: a key that comes up twice overwrites its first
// value, so the map can end up smaller.
EncodableValue ValueGenerator::Map(int depth) {
  EncodableMap map;
  const size_t entries = static_cast<size_t>(random_.Below(6));
  for (size_t i = 0; i < entries; ++i) {
    EncodableValue key = random_.Percent(70) ? Key() : Any(depth);
    map[std::move(key)] = Any(depth);
  }
  return EncodableValue(std::move(map));
}

int32_t ValueGenerator::Int32() {
  switch (random_.Below(6)) {
    case 0:
      return random_.Pick<int32_t>({0, 1, -1, 2, 3, 9, 1500, 100000});
    case 1:
      return random_.Pick<int32_t>({std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max(),
                                    std::numeric_limits<int32_t>::min() + 1,
                                    std::numeric_limits<int32_t>::max() - 1});
    case 2:
      return random_.Pick<int32_t>({0, 101, 106, 111, 112, 114, 201, 204, 225, 0x00070003});
    // Half of the draws land here and keep the low 32 bits of a random number, which covers the
    // whole int32 range, negatives included.
    default:
      return static_cast<int32_t>(static_cast<uint32_t>(random_.Next()));
  }
}

int64_t ValueGenerator::Int64() {
  switch (random_.Below(4)) {
    case 0:  // fits 32 bits, sent as 64: still the wrong kind for the plugin
      return random_.Pick<int64_t>({0, 1, -1, 1500, 3});
    case 1:
      // Besides the type's own limits these lie just outside int32: 2147483648 is one above its
      // maximum and -2147483649 one below its minimum. The low 32 bits of 4294967296 are zero, so
      // a narrowing read would turn it into 0.
      return random_.Pick<int64_t>({std::numeric_limits<int64_t>::min(),
                                    std::numeric_limits<int64_t>::max(), int64_t{1} << 31,
                                    -(int64_t{1} << 31) - 1, int64_t{1} << 32});
    default:
      return static_cast<int64_t>(random_.Next());
  }
}

double ValueGenerator::Double() {
  switch (random_.Below(5)) {
    case 0:
      return random_.Pick<double>({0.0, -0.0, 1.0, -1.0, 1500.0, 0.5});
    case 1:
      return random_.Pick<double>({std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::lowest()});
    default: {
      const uint64_t bits = random_.Next();
      double value = 0;
      std::memcpy(&value, &bits, sizeof(value));  // any bit pattern, signalling NaNs included
      return value;
    }
  }
}

std::string ValueGenerator::AsciiText(size_t length) {
  std::string text(length, ' ');
  for (char& c : text) c = static_cast<char>(random_.Between(0x20, 0x7e));
  return text;
}

// Counts characters, not bytes: 12 characters can take up to 48 bytes.
std::string ValueGenerator::Utf8Text(size_t characters) {
  std::string text;
  for (size_t i = 0; i < characters; ++i) text += random_.Pick(Utf8Characters());
  return text;
}

std::string ValueGenerator::NotUtf8Text() {
  std::string text = random_.OneIn(2) ? AsciiText(random_.Below(8)) : Utf8Text(random_.Below(5));
  const size_t broken = static_cast<size_t>(random_.Between(1, 3));
  for (size_t i = 0; i < broken; ++i) {
    // The end of the text is a possible place too, hence the + 1. Positions are bytes, so an
    // insertion can also split a valid character, as when a byte lands between C2 and A5.
    const size_t at = text.empty() ? 0 : random_.Index(text.size() + 1);
    text.insert(at, random_.Pick(BrokenSequences()));
  }
  return text;
}

// Builds two sides of up to four "number:count" entries each, such as "1000:3,500:12;100:7".
// Either side may be empty, so ";" and "" also occur, and a number may repeat within a side. One
// text in five lacks the semicolon and its sides run together: "1000:3" and "100:7" give
// "1000:3100:7". One in six gets a stray token at any position.
std::string ValueGenerator::CashCountsText() {
  std::string text;
  auto side = [this](std::string* out) {
    const size_t entries = static_cast<size_t>(random_.Below(5));
    for (size_t i = 0; i < entries; ++i) {
      if (i > 0) *out += ',';
      *out += std::to_string(random_.Pick<int>({1, 5, 10, 50, 100, 500, 1000, 2000, 5000, 10000}));
      *out += ':';
      *out += std::to_string(random_.Below(100));
    }
  };
  side(&text);
  if (!random_.OneIn(5)) text += ';';
  side(&text);
  if (random_.OneIn(6)) text.insert(random_.Index(text.size() + 1), random_.Pick<const char*>({":", ",", ";", "-1", "x"}));
  return text;
}

std::string ValueGenerator::LongText() {
  // Around the size prefix's widths (253 is the last one-byte size, 65535 the last two-byte one).
  size_t length = random_.Pick<size_t>({253, 254, 255, 1000, 65534, 65535, 65536, 70000});
  if (huge_ && random_.OneIn(40)) length = static_cast<size_t>(random_.Between(1 << 20, 2 << 20));
  // Doubling a random block of 64 characters takes few steps and few draws even for megabytes: for
  // 253 the text grows from 64 to 128 to 256 and is then cut. The length is never 0, which the
  // index below needs. The one replaced byte may be 0x80 or above, so a long text is not surely
  // ASCII or UTF-8.
  std::string text = AsciiText(64);
  while (text.size() < length) text += text;
  text.resize(length);
  if (random_.OneIn(3)) text[random_.Index(text.size())] = static_cast<char>(random_.Byte());
  return text;
}

std::string ValueGenerator::Text() {
  switch (random_.Below(10)) {
    case 0:
      return std::string();
    case 1:
      return AsciiText(random_.Between(1, 16));
    case 2:
      return CashCountsText();
    case 3:
      return Utf8Text(random_.Between(1, 12));
    case 4:
    case 5:
      return NotUtf8Text();
    case 6: {
      std::string text = AsciiText(random_.Between(0, 6));
      // The NULs go in by length, giving text such as "ab", two NULs, "cd", whose size counts all
      // six bytes while a C string function would stop after "ab".
      text.insert(random_.Index(text.size() + 1), std::string(random_.Between(1, 3), '\0'));
      return text + AsciiText(random_.Below(4));
    }
    case 7: {
      std::string text(random_.Below(48), '\0');
      for (char& c : text) c = static_cast<char>(random_.Byte());
      return text;
    }
    default:
      return random_.OneIn(5) ? LongText() : AsciiText(random_.Between(17, 200));
  }
}

// Seven keys in ten are exact; the rest are altered in one of four equally likely ways. Changing
// key[0] needs every known key to be non-empty and to start with an ASCII letter, for which
// flipping 0x20 turns 'd' (0x64) into 'D' (0x44).
EncodableValue ValueGenerator::Key() {
  if (random_.Percent(70)) return EncodableValue(random_.Pick(KnownKeys()));
  std::string key = random_.Pick(KnownKeys());
  switch (random_.Below(4)) {
    case 0:
      key[0] = static_cast<char>(key[0] ^ 0x20);  // the other letter case
      break;
    case 1:
      key += random_.Pick<const char*>({" ", "\t"});
      break;
    case 2:
      key += std::string(1, '\0');
      break;
    default:
      key = Text();
      break;
  }
  return EncodableValue(std::move(key));
}

// Right in type only: the integer may still be an extreme and the text may be broken or huge. A
// kind other than int32 and bool gets a string.
EncodableValue ValueGenerator::RightValue(ArgumentKind kind) {
  if (kind == ArgumentKind::kInt32) return EncodableValue(Int32());
  if (kind == ArgumentKind::kBool) return EncodableValue(random_.OneIn(2));
  return EncodableValue(random_.Percent(40) ? CashCountsText() : Text());
}

// Needs a non-empty method list and non-empty names, as it indexes into both. The flipped
// character can be at any position, and the shortened name is always at least one character short
// and may be empty. Nothing here promises that an altered name is unknown, so Step looks up the
// result.
std::string ValueGenerator::MethodName() {
  const std::vector<PluginMethod>& methods = PluginMethods();
  if (random_.Percent(85)) return random_.Pick(methods).name;
  std::string name = random_.Pick(methods).name;
  switch (random_.Below(8)) {
    case 0: {
      const size_t at = random_.Index(name.size());
      name[at] = static_cast<char>(name[at] ^ 0x20);
      return name;
    }
    case 1:
      return random_.OneIn(2) ? name + " " : " " + name;
    case 2:
      return name + std::string(1, '\0');
    case 3:
      return name.substr(0, random_.Index(name.size()));
    case 4:
      return name + name;
    case 5:
      return std::string();
    case 6:
      return Text();
    default:
      return LongText();
  }
}

// One roll picks the shape. For a method with keys, 0 to 9 gives null, 10 to 19 any value, 20 to
// 49 its keys with the right types, 50 to 74 its keys with any values, and 75 to 99 a random map.
// A null method or one without keys gets the random map for everything from 20 up.
EncodableValue ValueGenerator::Arguments(const PluginMethod* method) {
  const uint64_t roll = random_.Below(100);
  if (roll < 10) return EncodableValue();
  if (roll < 20) return Any(3);
  if (method == nullptr || method->keys.empty() || roll >= 75) return Map(3);
  EncodableMap map;
  for (const ArgumentKey& key : method->keys) {
    if (random_.OneIn(10)) continue;  // a key left out
    map[EncodableValue(key.key)] = roll < 50 ? RightValue(key.kind) : Any(2);
  }
  // Key() draws from the known keys, so this can also replace a value set above instead of adding
  // an entry.
  if (random_.OneIn(4)) map[Key()] = Any(1);  // and one more
  return EncodableValue(std::move(map));
}

}  // namespace reliability
