// ValueGenerator: random channel values of every kind the standard codec carries (null, bool,
// int32, int64, double, string, the five typed lists, lists and maps, nested), with the values
// that break code: the edges of each number type, NaN and the infinities, empty and very long
// strings, strings whose bytes are not UTF-8, embedded NULs; random method names (mostly the
// plugin's own, the rest near misses and junk); and the arguments of a call, from none at all to
// a map that is right for the method.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_VALUE_GENERATOR_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_VALUE_GENERATOR_H_

#include <flutter/encodable_value.h>

#include <cstdint>
#include <string>

#include "plugin_methods.h"
#include "random.h"

namespace reliability {

class ValueGenerator {
 public:
  // `huge_strings`: whether a string is now and then 1 MiB or more.
  ValueGenerator(run_support::Random& random, bool huge_strings)
      : random_(random), huge_(huge_strings) {}

  // Any value, with lists and maps nested up to `depth` levels.
  flutter::EncodableValue Any(int depth);
  flutter::EncodableValue Scalar();
  flutter::EncodableValue TypedList();
  flutter::EncodableValue List(int depth);
  flutter::EncodableValue Map(int depth);

  int32_t Int32();
  int64_t Int64();
  double Double();
  // Bytes for a string value: short and long, ASCII, other scripts, not UTF-8, with NULs.
  std::string Text();

  // The name of a call: about 85 in 100 are one of the plugin's methods, the rest near misses
  // (another letter case, a blank or NUL added, cut short) and other names (empty, junk bytes, very
  // long).
  std::string MethodName();

  // The arguments of a call of `method` (null for a name that is none of the plugin's): none; a
  // value that is not a map; the method's keys with values of the right kind; its keys with
  // values of any kind; or a map of random keys, its own among them.
  flutter::EncodableValue Arguments(const PluginMethod* method);

 private:
  std::string AsciiText(size_t length);
  std::string Utf8Text(size_t characters);
  std::string NotUtf8Text();
  std::string CashCountsText();
  std::string LongText();
  flutter::EncodableValue Key();
  flutter::EncodableValue RightValue(ArgumentKind kind);

  run_support::Random& random_;
  bool huge_;
};

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_VALUE_GENERATOR_H_
