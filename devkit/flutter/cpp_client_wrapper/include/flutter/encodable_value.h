// The values that the standard codec carries: null, bool, integers, doubles, strings, typed lists,
// lists, maps and custom values.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_ENCODABLE_VALUE_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_ENCODABLE_VALUE_H_

#include <any>
#include <cassert>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// Whether CustomEncodableValue::type() is available: only when the compiler has RTTI on.
#ifndef FLUTTER_ENABLE_RTTI
#if defined(_MSC_VER)
#if defined(_CPPRTTI)
#define FLUTTER_ENABLE_RTTI 1
#endif
#elif defined(__GXX_RTTI)
#define FLUTTER_ENABLE_RTTI 1
#endif
#endif

namespace flutter {

static_assert(sizeof(double) == 8, "EncodableValue requires a 64-bit double");

class EncodableValue;

// A list of values (a Dart List).
using EncodableList = std::vector<EncodableValue>;

// A map of values (a Dart Map), ordered by EncodableValue's operator<.
using EncodableMap = std::map<EncodableValue, EncodableValue>;

// A value of a type that only a codec extension knows how to encode. Its comparison operators
// exist only so that it can sit in an EncodableValue: two custom values are equal only when they
// are the same object, and they are ordered by address. There is no operator!=, so EncodableValue
// has none either: compare with !(a == b).
class CustomEncodableValue {
 public:
  explicit CustomEncodableValue(const std::any& value) : value_(value) {}
  ~CustomEncodableValue() = default;

  // The wrapped value.
  operator std::any&() { return value_; }
  operator const std::any&() const { return value_; }

#if defined(FLUTTER_ENABLE_RTTI) && FLUTTER_ENABLE_RTTI
  // The type of the wrapped value.
  const std::type_info& type() const { return value_.type(); }
#endif

  bool operator==(const CustomEncodableValue& other) const { return this == &other; }
  bool operator<(const CustomEncodableValue& other) const {
    return std::less<const CustomEncodableValue*>()(this, &other);
  }

 private:
  std::any value_;
};

namespace internal {
// The alternatives, in an order that does not change: the standard codec relies on the indexes.
using EncodableValueVariant = std::variant<std::monostate,
                                           bool,
                                           int32_t,
                                           int64_t,
                                           double,
                                           std::string,
                                           std::vector<uint8_t>,
                                           std::vector<int32_t>,
                                           std::vector<int64_t>,
                                           std::vector<double>,
                                           EncodableList,
                                           EncodableMap,
                                           CustomEncodableValue,
                                           std::vector<float>>;
}  // namespace internal

// One value, as it travels between the platform side and the app's Dart side:
//   std::monostate       null
//   bool                 bool
//   int32_t, int64_t     int
//   double               double
//   std::string          String (UTF-8)
//   std::vector<uint8_t> Uint8List
//   std::vector<int32_t> Int32List
//   std::vector<int64_t> Int64List
//   std::vector<float>   Float32List
//   std::vector<double>  Float64List
//   EncodableList        List
//   EncodableMap         Map
//
// Every conversion into an EncodableValue is explicit: write EncodableValue(42), not = 42, when
// constructing one. Assigning (v = 42) works.
class EncodableValue : public internal::EncodableValueVariant {
 public:
  using super = internal::EncodableValueVariant;
  // The variant's constructors are not inherited: its converting constructor would stay implicit
  // (its template head differs from the one below, so it would not be hidden). The in-place ones
  // are forwarded instead.
  using super::operator=;

  // A null value.
  explicit EncodableValue() = default;

  // A string, so that a literal does not become a bool.
  explicit EncodableValue(const char* string) : super(std::string(string)) {}
  EncodableValue& operator=(const char* other) {
    *this = std::string(other);
    return *this;
  }

  // A custom value; implicit on purpose.
  EncodableValue(const CustomEncodableValue& v) : super(v) {}

  // Any other alternative, explicitly.
  template <class T>
  constexpr explicit EncodableValue(T&& t) noexcept : super(t) {}

  // Constructs the alternative of type T, or at index I, in place.
  template <class T, class... Args>
  constexpr explicit EncodableValue(std::in_place_type_t<T> type, Args&&... args)
      : super(type, std::forward<Args>(args)...) {}
  template <std::size_t I, class... Args>
  constexpr explicit EncodableValue(std::in_place_index_t<I> index, Args&&... args)
      : super(index, std::forward<Args>(args)...) {}

  // Whether the value is null.
  bool IsNull() const { return std::holds_alternative<std::monostate>(*this); }

  // An integer, whether it is stored as int32_t or int64_t. For any other type it calls
  // std::get<int64_t>, which throws std::bad_variant_access.
  int64_t LongValue() const {
    if (std::holds_alternative<int32_t>(*this)) {
      return std::get<int32_t>(*this);
    }
    return std::get<int64_t>(*this);
  }

  // Orders by alternative index first, then by the contained values.
  friend bool operator<(const EncodableValue& lhs, const EncodableValue& rhs) {
    return static_cast<const super&>(lhs) < static_cast<const super&>(rhs);
  }
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_ENCODABLE_VALUE_H_
