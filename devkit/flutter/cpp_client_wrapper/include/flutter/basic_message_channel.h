// A channel of messages encoded with a message codec.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_BASIC_MESSAGE_CHANNEL_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_BASIC_MESSAGE_CHANNEL_H_

#include <iostream>
#include <string>
#include <utility>

#include "binary_messenger.h"
#include "message_codec.h"

namespace flutter {

namespace internal {
// Asks the app's side to buffer up to `new_size` messages for `name` while it has no handler.
void ResizeChannel(BinaryMessenger* messenger, std::string name, int new_size);

// Asks the app's side to warn, or not, when the buffer of `name` overflows.
void SetChannelWarnsOnOverflow(BinaryMessenger* messenger, std::string name, bool warns);
}  // namespace internal

class EncodableValue;

// Answers a message.
template <typename T>
using MessageReply = std::function<void(const T& reply)>;

// Handles a message; `reply` is to be called once.
template <typename T>
using MessageHandler = std::function<void(const T& message, const MessageReply<T>& reply)>;

// A named channel whose messages are values of type T.
template <typename T = EncodableValue>
class BasicMessageChannel {
 public:
  // Keeps the messenger and codec pointers; both must outlive the channel.
  BasicMessageChannel(BinaryMessenger* messenger,
                      const std::string& name,
                      const MessageCodec<T>* codec)
      : messenger_(messenger), name_(name), codec_(codec) {}

  ~BasicMessageChannel() = default;

  BasicMessageChannel(BasicMessageChannel const&) = delete;
  BasicMessageChannel& operator=(BasicMessageChannel const&) = delete;

  // Sends a message, expecting no reply.
  void Send(const T& message) {
    std::unique_ptr<std::vector<uint8_t>> raw_message = codec_->EncodeMessage(message);
    messenger_->Send(name_, raw_message->data(), raw_message->size());
  }

  // Sends a message; `reply` receives the raw reply.
  void Send(const T& message, BinaryReply reply) {
    std::unique_ptr<std::vector<uint8_t>> raw_message = codec_->EncodeMessage(message);
    messenger_->Send(name_, raw_message->data(), raw_message->size(), std::move(reply));
  }

  // Installs the handler for the channel's messages; a null handler removes it.
  void SetMessageHandler(const MessageHandler<T>& handler) const {
    if (!handler) {
      messenger_->SetMessageHandler(name_, nullptr);
      return;
    }
    const auto* codec = codec_;
    std::string channel_name = name_;
    BinaryMessageHandler binary_handler = [handler, codec, channel_name](
                                              const uint8_t* binary_message,
                                              const size_t binary_message_size,
                                              const BinaryReply& binary_reply) {
      std::unique_ptr<T> message = codec->DecodeMessage(binary_message, binary_message_size);
      if (!message) {
        std::cerr << "Unable to decode message on channel " << channel_name << std::endl;
        binary_reply(nullptr, 0);
        return;
      }
      MessageReply<T> unencoded_reply = [binary_reply, codec](const T& unencoded_response) {
        auto binary_response = codec->EncodeMessage(unencoded_response);
        binary_reply(binary_response->data(), binary_response->size());
      };
      handler(*message, std::move(unencoded_reply));
    };
    messenger_->SetMessageHandler(name_, std::move(binary_handler));
  }

  // Sets how many messages the app's side buffers for this channel while it has no handler.
  void Resize(int new_size) { internal::ResizeChannel(messenger_, name_, new_size); }

  // Sets whether the app's side warns when this channel's buffer overflows.
  void SetWarnsOnOverflow(bool warns) {
    internal::SetChannelWarnsOnOverflow(messenger_, name_, warns);
  }

 private:
  BinaryMessenger* messenger_;
  std::string name_;
  const MessageCodec<T>* codec_;
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_BASIC_MESSAGE_CHANNEL_H_
