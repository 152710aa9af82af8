// Calls encoded, replies and sent calls decoded, with the standard method codec.

#include "app_messages.h"

#include <flutter/method_call.h>
#include <flutter/method_result_functions.h>
#include <flutter/standard_method_codec.h>

#include <memory>
#include <utility>

namespace engine_driver {

namespace {

// Translates between standard method codec bytes and the plain structs that callers compare and
// print. EncodeCall turns a method and its arguments into bytes; DecodeReply and DecodeSentCall go
// the other way, keeping a copy of the raw bytes beside the decoded fields. The functions share no
// state besides the codec instance, so their order does not matter.
const flutter::StandardMethodCodec& Codec() {
  return flutter::StandardMethodCodec::GetInstance();
}

}  // namespace

std::vector<uint8_t> EncodeCall(const std::string& method,
                                const flutter::EncodableValue* arguments) {
  // MethodCall takes ownership of its arguments, so the caller's value is copied. With null
  // `arguments` the pointer stays null and the codec writes a null value.
  std::unique_ptr<flutter::EncodableValue> owned_arguments;
  if (arguments) {
    owned_arguments = std::make_unique<flutter::EncodableValue>(*arguments);
  }
  flutter::MethodCall<flutter::EncodableValue> call(method, std::move(owned_arguments));
  return *Codec().EncodeMethodCall(call);
}

MethodReply MethodReply::NoReply() {
  return MethodReply();
}

MethodReply MethodReply::NotImplemented() {
  MethodReply reply;
  reply.kind = Kind::kNotImplemented;
  return reply;
}

MethodReply MethodReply::Success(flutter::EncodableValue value) {
  MethodReply reply;
  reply.kind = Kind::kSuccess;
  reply.value = std::move(value);
  return reply;
}

MethodReply MethodReply::Error(std::string code,
                               std::string message,
                               flutter::EncodableValue details) {
  MethodReply reply;
  reply.kind = Kind::kError;
  reply.error_code = std::move(code);
  reply.error_message = std::move(message);
  reply.error_details = std::move(details);
  return reply;
}

// Bytes count only for an undecodable reply. Success(5) built by a test has empty `bytes`, yet
// equals a decoded reply whose value is 5.
bool operator==(const MethodReply& lhs, const MethodReply& rhs) {
  if (lhs.kind != rhs.kind) {
    return false;
  }
  switch (lhs.kind) {
    case MethodReply::Kind::kNoReply:
    case MethodReply::Kind::kNotImplemented:
      return true;
    case MethodReply::Kind::kSuccess:
      return lhs.value == rhs.value;
    case MethodReply::Kind::kError:
      return lhs.error_code == rhs.error_code && lhs.error_message == rhs.error_message &&
             lhs.error_details == rhs.error_details;
    case MethodReply::Kind::kUndecodable:
      return lhs.bytes == rhs.bytes;
  }
  return false;
}

bool operator!=(const MethodReply& lhs, const MethodReply& rhs) {
  return !(lhs == rhs);
}

MethodReply DecodeReply(const uint8_t* bytes, size_t size) {
  MethodReply reply;
  if (bytes && size > 0) {
    reply.bytes.assign(bytes, bytes + size);
  }
  // An empty reply has no envelope to read, so it is settled before the codec sees it. A null
  // pointer or a zero size both end here.
  if (reply.bytes.empty()) {
    reply.kind = MethodReply::Kind::kNotImplemented;
    return reply;
  }
  // The codec calls one of these handlers before the decode call below returns, so capturing
  // `reply` by reference is sound. They write the decoded fields and leave `reply.bytes`, which is
  // being read, alone.
  flutter::MethodResultFunctions<flutter::EncodableValue> result(
      [&reply](const flutter::EncodableValue* value) {
        reply.kind = MethodReply::Kind::kSuccess;
        if (value) {
          reply.value = *value;
        }
      },
      [&reply](const std::string& code, const std::string& message,
               const flutter::EncodableValue* details) {
        reply.kind = MethodReply::Kind::kError;
        reply.error_code = code;
        reply.error_message = message;
        if (details) {
          reply.error_details = *details;
        }
      },
      [&reply] { reply.kind = MethodReply::Kind::kNotImplemented; });
  // False means that the bytes were no envelope; they stay in `reply.bytes`, which is what
  // operator== then compares.
  if (!Codec().DecodeAndProcessResponseEnvelope(reply.bytes.data(), reply.bytes.size(), &result)) {
    reply.kind = MethodReply::Kind::kUndecodable;
  }
  return reply;
}

// Fills in only the bytes and what is decoded from them; channel, thread and sequence are the
// caller's to set. Pass a fresh `call`: fields are set on success but not reset on failure.
void DecodeSentCall(const uint8_t* message, size_t size, SentMethodCall* call) {
  if (message && size > 0) {
    call->bytes.assign(message, message + size);
  }
  std::unique_ptr<flutter::MethodCall<flutter::EncodableValue>> decoded =
      Codec().DecodeMethodCall(call->bytes);
  if (decoded) {
    call->decoded = true;
    call->method = decoded->method_name();
    if (decoded->arguments()) {
      call->arguments = *decoded->arguments();
    }
  }
}

}  // namespace engine_driver
