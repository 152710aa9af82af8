// MessageMutator: malformed messages for the channel, made from the bytes of a valid method call:
// cut short, a type tag replaced, a size prefix made huge or a little too large, nesting deeper
// than the reader takes, random bytes (alone or after a valid name), junk after the whole call,
// flipped bits, bytes put in or taken out, a first value that is not a string.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_MESSAGE_MUTATOR_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_MESSAGE_MUTATOR_H_

#include <cstdint>
#include <vector>

#include "random.h"

namespace reliability {

enum class Mutation {
  kTruncated,
  kWrongTag,
  kHugeSize,
  kDeepNesting,
  kRandomBytes,
  kNameThenRandomBytes,
  kTrailingJunk,  // the whole call, then junk: the one mutation that leaves the call decodable as it was
  kBitFlips,
  kInsertDelete,
  kNameNotAString,
};

const char* MutationName(Mutation mutation);

struct MutatedMessage {
  Mutation mutation;
  std::vector<uint8_t> bytes;
};

class MessageMutator {
 public:
  explicit MessageMutator(run_support::Random& random) : random_(random) {}

  // One malformed message from `call`, the bytes of a valid method call as the C++ codec writes it.
  MutatedMessage Mutate(const std::vector<uint8_t>& call);

 private:
  std::vector<uint8_t> RandomBytes(size_t length);

  run_support::Random& random_;
};

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_MESSAGE_MUTATOR_H_
