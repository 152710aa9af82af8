// The app's side of a plugin's channel, with the standard method codec: a method call encoded for
// the plugin, the reply that comes back, and a message the plugin sent (one of its calls to the
// app) decoded. Codec only, without the engine: the torvane command, which loads the engine at run
// time, encodes and decodes with these as the tests' AppEngine does.
#ifndef DEVKIT_FLUTTER_DRIVER_APP_MESSAGES_H_
#define DEVKIT_FLUTTER_DRIVER_APP_MESSAGES_H_

#include <flutter/encodable_value.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine_driver {

// `method` with `arguments` as the standard method codec encodes a call; null `arguments` are
// encoded as a null value, as the C++ codec does.
std::vector<uint8_t> EncodeCall(const std::string& method,
                                const flutter::EncodableValue* arguments);

// The reply to a method call, as the app's side sees it.
struct MethodReply {
  enum class Kind {
    kNoReply,         // No reply (yet): the result is held, or was destroyed without an answer.
    kNotImplemented,  // An empty reply.
    kSuccess,         // A success envelope; `value` is its result (null for Success()).
    kError,           // An error envelope; `error_message` is empty when the message was null.
    kUndecodable,     // Bytes that are not a result envelope.
  };

  Kind kind = Kind::kNoReply;
  flutter::EncodableValue value{};
  std::string error_code;
  std::string error_message;
  flutter::EncodableValue error_details{};
  // The reply exactly as received.
  std::vector<uint8_t> bytes;

  // Expected replies, for comparing with operator==.
  static MethodReply NoReply();
  static MethodReply NotImplemented();
  static MethodReply Success(flutter::EncodableValue value = flutter::EncodableValue());
  static MethodReply Error(std::string code,
                           std::string message = "",
                           flutter::EncodableValue details = flutter::EncodableValue());
};

// Compares the kind and what it carries (value; code, message and details; or the bytes of an
// undecodable reply).
bool operator==(const MethodReply& lhs, const MethodReply& rhs);
bool operator!=(const MethodReply& lhs, const MethodReply& rhs);

// Decodes reply bytes: empty is not implemented, otherwise a result envelope.
MethodReply DecodeReply(const uint8_t* bytes, size_t size);

// A message a plugin sent to the app's side, decoded as a method call.
struct SentMethodCall {
  std::string channel;
  std::string method;
  // Null when the call had none, or could not be decoded.
  flutter::EncodableValue arguments{};
  // The thread that sent it.
  DWORD thread_id = 0;
  // Where it came among the replies and sent messages of its engine (EngineDriverReplySequence).
  uint64_t sequence = 0;
  // Whether the bytes were a method call.
  bool decoded = false;
  std::vector<uint8_t> bytes;
};

// Keeps the `size` bytes of a sent message in call->bytes and decodes them as a method call into
// call->method and call->arguments (call->decoded says whether they were one).
void DecodeSentCall(const uint8_t* message, size_t size, SentMethodCall* call);

}  // namespace engine_driver

#endif  // DEVKIT_FLUTTER_DRIVER_APP_MESSAGES_H_
