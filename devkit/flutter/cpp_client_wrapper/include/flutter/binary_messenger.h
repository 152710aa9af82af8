// The binary messenger: raw messages on named channels.
#ifndef DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_BINARY_MESSENGER_H_
#define DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_BINARY_MESSENGER_H_

#include <functional>
#include <string>

namespace flutter {

// Receives the reply to a message, or answers one. A null `reply` with size 0 is an empty reply.
typedef std::function<void(const uint8_t* reply, size_t reply_size)> BinaryReply;

// Handles a message that arrived on a channel; `reply` must be called exactly once.
typedef std::function<void(const uint8_t* message, size_t message_size, BinaryReply reply)>
    BinaryMessageHandler;

// Sends messages to the app's side and receives messages from it.
class BinaryMessenger {
 public:
  virtual ~BinaryMessenger() = default;

  // Sends `message` on `channel`. `reply`, when given, receives the answer.
  virtual void Send(const std::string& channel,
                    const uint8_t* message,
                    size_t message_size,
                    BinaryReply reply = nullptr) const = 0;

  // Installs the handler for the messages on `channel`, replacing any earlier one. A null handler
  // removes it.
  virtual void SetMessageHandler(const std::string& channel, BinaryMessageHandler handler) = 0;
};

}  // namespace flutter

#endif  // DEVKIT_FLUTTER_CPP_CLIENT_WRAPPER_INCLUDE_FLUTTER_BINARY_MESSENGER_H_
