// A walk over standard-codec bytes, written for these tests apart from the codec's reader, so that
// what the tests check about the bytes on the channel does not rest on the code under test:
//   WalkValue       one value as the C++ writer lays it out, with the offsets of its tags and
//                   size prefixes (where the message fuzzer mutates a valid call);
//   CheckReplyBytes the bytes of a reply as the app's side reads them: the empty reply, or exactly
//                   one success or error envelope, and nothing after; with every string valid
//                   UTF-8 when asked;
//   ReadMethodName  the method name the wrapper's reader takes from a message, or none when the
//                   message cannot be a method call;
//   EncodeCallAsApp a method call laid out as the app's side writes it, which the reader always
//                   reads back exactly (the C++ writer leaves out the padding after an empty typed
//                   list's count, which the reader expects).
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_WIRE_WALK_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_WIRE_WALK_H_

#include <flutter/encodable_value.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reliability {

// Where the values of a message are.
struct WireLayout {
  std::vector<size_t> tags;   // the offset of each value's type tag
  std::vector<size_t> sizes;  // the offset of each size prefix
};

struct WalkResult {
  bool ok = false;
  std::string why;  // when not ok: what is wrong, and where
};

// Walks one value at *offset of `bytes` (offsets and alignment counted from `bytes`), moving
// *offset past it. Follows the C++ writer's layout: doubles and typed-list elements aligned to
// their size, no padding after the count of an empty typed list. Not ok for an unknown tag, a size
// or payload past the end, nesting deeper than 1000, or (with `require_utf8`) a string that is not
// well-formed UTF-8. `layout` may be null.
WalkResult WalkValue(const uint8_t* bytes, size_t size, size_t* offset, bool require_utf8,
                     WireLayout* layout);

// Whether `bytes` is exactly one reply that the app's side decodes: empty (not implemented); or
// 0 and one value (success); or 1, a string code, a string or null message and one value (error);
// with no byte left over and, with `require_utf8`, every string (map keys included) well-formed
// UTF-8 (the app's side rejects any other).
WalkResult CheckReplyBytes(const uint8_t* bytes, size_t size, bool require_utf8);

// The method name that the wrapper's reader takes from a message, as our wrapper documents its
// reader: the first value must be a string (tag 7, or the large-int tag 5, which reads as one);
// a read past the end gives zeros (so a message cut inside the name's size prefix names the
// empty method); a size larger than what is left gives no string. None when the message cannot
// be decoded as a method call.
std::optional<std::string> ReadMethodName(const uint8_t* bytes, size_t size);

// The bytes of a call of `method` with `arguments` (null: a null value), padded as the app's side
// pads them: after the count of every typed list whose elements are wider than a byte, empty ones
// included.
std::vector<uint8_t> EncodeCallAsApp(const std::string& method,
                                     const flutter::EncodableValue* arguments);

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_WIRE_WALK_H_
