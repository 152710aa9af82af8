/*
 * Turns each outcome a handler can report into a ReplyData and posts it to the mailbox under the
 * call's number, without touching the engine's result object.
 */
#include "calls/relayed_result.h"

#include <utility>

namespace torvane {

RelayedResult::RelayedResult(std::shared_ptr<Mailbox> mailbox, uint64_t call)
    : mailbox_(std::move(mailbox)), call_(call) {}

void RelayedResult::SuccessInternal(const flutter::EncodableValue* result) {
  ReplyData reply;
  reply.kind = ReplyData::Kind::kSuccess;
  // No value and a value are kept apart: null leaves has_value false, and the reply is later given
  // without an argument. A value is copied, as the caller's pointer need not outlive this call.
  if (result != nullptr) {
    reply.has_value = true;
    reply.value = *result;
  }
  mailbox_->PostReply(call_, std::move(reply));
}

void RelayedResult::ErrorInternal(const std::string& error_code, const std::string& error_message,
                                  const flutter::EncodableValue* error_details) {
  ReplyData reply;
  reply.kind = ReplyData::Kind::kError;
  reply.code = error_code;
  reply.message = error_message;
  if (error_details != nullptr) {
    reply.has_value = true;
    reply.value = *error_details;
  }
  mailbox_->PostReply(call_, std::move(reply));
}

void RelayedResult::NotImplementedInternal() {
  ReplyData reply;
  reply.kind = ReplyData::Kind::kNotImplemented;
  mailbox_->PostReply(call_, std::move(reply));
}

}  // namespace torvane
