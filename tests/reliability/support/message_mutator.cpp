/*
 * Derives one malformed message from a valid call. The call is first walked to learn where its
 * name ends and where its type tags and size prefixes lie, then a single random roll picks the
 * mutation, and the edit is made on a copy. Since the positions come from the untouched call, each
 * branch has to use them before it shifts any bytes. The choices come from the caller's Random,
 * which the mutator only refers to and which must outlive it.
 */
#include "message_mutator.h"

#include <algorithm>
#include <cstddef>

#include "wire_walk.h"

namespace reliability {
namespace {

// Writes a size prefix of `size` in the wire format.
void AppendSize(std::vector<uint8_t>* bytes, uint32_t size) {
  // Sizes below 254 take one byte; larger ones take a marker byte and then the size, low byte
  // first. So 300 becomes 254, 44, 1.
  if (size < 254) {
    bytes->push_back(static_cast<uint8_t>(size));
  } else if (size <= 0xffff) {
    bytes->push_back(254);
    bytes->push_back(static_cast<uint8_t>(size & 0xff));
    bytes->push_back(static_cast<uint8_t>(size >> 8));
  } else {
    bytes->push_back(255);
    for (int shift = 0; shift < 32; shift += 8) bytes->push_back(static_cast<uint8_t>(size >> shift));
  }
}

}  // namespace

const char* MutationName(Mutation mutation) {
  switch (mutation) {
    case Mutation::kTruncated:
      return "truncated";
    case Mutation::kWrongTag:
      return "wrong_tag";
    case Mutation::kHugeSize:
      return "huge_size";
    case Mutation::kDeepNesting:
      return "deep_nesting";
    case Mutation::kRandomBytes:
      return "random_bytes";
    case Mutation::kNameThenRandomBytes:
      return "name_then_random_bytes";
    case Mutation::kTrailingJunk:
      return "trailing_junk";
    case Mutation::kBitFlips:
      return "bit_flips";
    case Mutation::kInsertDelete:
      return "insert_delete";
    case Mutation::kNameNotAString:
      return "name_not_a_string";
  }
  return "?";
}

std::vector<uint8_t> MessageMutator::RandomBytes(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (uint8_t& byte : bytes) byte = random_.Byte();
  return bytes;
}

MutatedMessage MessageMutator::Mutate(const std::vector<uint8_t>& call) {
  WireLayout layout;
  size_t name_end = 0;
  // The first walk covers the name and leaves name_end just behind it. The second starts there on
  // a separate offset, so name_end stays usable, and both add to the same layout.
  WalkValue(call.data(), call.size(), &name_end, false, &layout);
  size_t offset = name_end;
  WalkValue(call.data(), call.size(), &offset, false, &layout);

  MutatedMessage message{Mutation::kTruncated, call};
  std::vector<uint8_t>& bytes = message.bytes;
  // The thresholds are cumulative percentages: truncation has 14 in 100, deep nesting 6 (40 to
  // 45), and the final branch takes the last 6.
  const uint64_t roll = random_.Below(100);
  if (roll < 14) {
    message.mutation = Mutation::kTruncated;
    // The new length is below the old one, so at least one byte goes, and possibly all of them.
    bytes.resize(random_.Index(call.size()));
  } else if (roll < 28) {
    message.mutation = Mutation::kWrongTag;
    const size_t at = random_.Pick(layout.tags);
    // Half of the time the new tag is a low value from 0 to 14, otherwise any byte. Either draw
    // may happen to repeat the old tag.
    bytes[at] = random_.OneIn(2) ? static_cast<uint8_t>(random_.Below(15)) : random_.Byte();
  } else if (roll < 40) {
    message.mutation = Mutation::kHugeSize;
    // Without a recorded size there is nothing to enlarge, so the arguments are replaced by an
    // empty string (tag 7, size 0) whose prefix can serve.
    if (layout.sizes.empty()) {
      bytes.resize(name_end);
      bytes.push_back(7);
      layout.sizes.push_back(bytes.size());
      bytes.push_back(0);
    }
    const size_t at = random_.Pick(layout.sizes);
    std::vector<uint8_t> prefix;
    // Counts from the prefix itself, so it exceeds the bytes that follow. With a one-byte prefix
    // and 9 bytes after it, left is 10 and the last case below writes 10, 11 or 12.
    const size_t left = bytes.size() - at;
    switch (random_.Below(4)) {
      case 0:
        AppendSize(&prefix, 0xffffffffu);
        break;
      case 1:
        AppendSize(&prefix, static_cast<uint32_t>(random_.Between(0x10000, 0xfffffffe)));
        break;
      case 2:
        prefix = {254, 0xff, 0xff};
        break;
      default:  // just past what is left
        AppendSize(&prefix, static_cast<uint32_t>(left + random_.Below(3)));
        break;
    }
    // Replace the old prefix (1, 3 or 5 bytes) with the new one.
    const uint8_t first = bytes[at];
    // The first byte alone tells the width, by the same rule AppendSize writes with.
    const size_t old_width = first < 254 ? 1 : (first == 254 ? 3 : 5);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + old_width)));
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), prefix.begin(), prefix.end());
  } else if (roll < 46) {
    message.mutation = Mutation::kDeepNesting;
    bytes.resize(name_end);
    // The first four depths lie closely around 1000, to test both sides of a limit there; the
    // others go far beyond it.
    const size_t depth = random_.Pick<size_t>({999, 1000, 1001, 1002, 5000, 100000});
    const bool maps = random_.OneIn(3);
    for (size_t i = 0; i < depth; ++i) {
      if (maps) {
        // Each level is a one-entry map whose key is "k" and whose value is the next level, so
        // 100000 levels take 500000 bytes.
        bytes.insert(bytes.end(), {13, 1, 7, 1, 'k'});  // {"k": …
      } else {
        bytes.insert(bytes.end(), {12, 1});  // [ …
      }
    }
    if (!random_.OneIn(4)) bytes.push_back(0);  // the innermost null, or nothing at all
  } else if (roll < 54) {
    message.mutation = Mutation::kRandomBytes;
    bytes = RandomBytes(random_.Below(64));
    // Purely random bytes would seldom begin with the string tag 7, so half of the non-empty
    // messages get a 5 or 7 in front to get further into the reader.
    if (!bytes.empty() && random_.OneIn(2)) bytes[0] = random_.Pick<uint8_t>({5, 7});
  } else if (roll < 60) {
    message.mutation = Mutation::kNameThenRandomBytes;
    bytes.resize(name_end);
    const std::vector<uint8_t> tail = RandomBytes(random_.Between(1, 64));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
  } else if (roll < 74) {
    message.mutation = Mutation::kTrailingJunk;
    const std::vector<uint8_t> junk = RandomBytes(random_.Between(1, 64));
    bytes.insert(bytes.end(), junk.begin(), junk.end());
  } else if (roll < 84) {
    message.mutation = Mutation::kBitFlips;
    const size_t flips = static_cast<size_t>(random_.Between(1, 4));
    for (size_t i = 0; i < flips && !bytes.empty(); ++i) {
      // Two flips may hit the same bit and cancel out, so the message can come out unchanged.
      bytes[random_.Index(bytes.size())] ^= static_cast<uint8_t>(1u << random_.Below(8));
    }
  } else if (roll < 94) {
    message.mutation = Mutation::kInsertDelete;
    const size_t edits = static_cast<size_t>(random_.Between(1, 3));
    for (size_t i = 0; i < edits; ++i) {
      // The extra position lets bytes be appended at the end. Nothing can be deleted there, so
      // that position always inserts.
      const size_t at = random_.Index(bytes.size() + 1);
      if (random_.OneIn(2) || at == bytes.size()) {
        const std::vector<uint8_t> inserted = RandomBytes(random_.Between(1, 8));
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), inserted.begin(), inserted.end());
      } else {
        // Cut to what remains: with 3 bytes left, a draw of 8 removes 3.
        const size_t count = std::min(bytes.size() - at, static_cast<size_t>(random_.Between(1, 8)));
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(at + count));
      }
    }
  } else {
    message.mutation = Mutation::kNameNotAString;
    // Both 5 and 7 are missing from the choices, since 7 would leave the name a string. The call
    // must not be empty.
    bytes[0] = random_.Pick<uint8_t>({0, 1, 2, 3, 4, 6, 8, 9, 12, 13, 14, 15, 128, 255});
  }
  return message;
}

}  // namespace reliability
