// The client wrapper's channels against a recording messenger: what they send, and how they
// treat the replies they get.
#include <flutter/basic_message_channel.h>
#include <flutter/binary_messenger.h>
#include <flutter/encodable_value.h>
#include <flutter/method_channel.h>
#include <flutter/method_result_functions.h>
#include <flutter/standard_message_codec.h>
#include <flutter/standard_method_codec.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app_engine.h"
#include "stderr_capture.h"
#include "stderr_messages.h"

namespace {

using flutter::EncodableList;
using flutter::EncodableValue;
using Bytes = std::vector<uint8_t>;

// Records what is sent and which handlers are installed.
class RecordingMessenger : public flutter::BinaryMessenger {
 public:
  // Owns a copy of the message bytes, so a test can inspect them after the sending call has
  // returned.
  struct Sent {
    std::string channel;
    Bytes message;
    flutter::BinaryReply reply;
  };

  void Send(const std::string& channel,
            const uint8_t* message,
            size_t message_size,
            flutter::BinaryReply reply) const override {
    // Only stores the reply callback and never runs it, so a call stays unanswered until the test
    // itself invokes sent[i].reply. That lets a test choose the reply bytes and the moment they
    // arrive.
    sent.push_back(Sent{channel, Bytes(message, message + message_size), std::move(reply)});
  }

  void SetMessageHandler(const std::string& channel,
                         flutter::BinaryMessageHandler handler) override {
    // An empty handler means removal. Erasing the entry, rather than storing an empty function,
    // lets handlers.count(channel) tell whether a handler is installed; erasing an absent channel
    // does nothing.
    if (handler) {
      handlers[channel] = std::move(handler);
    } else {
      handlers.erase(channel);
    }
  }

  // Mutable because the interface declares Send const, yet recording has to append here.
  mutable std::vector<Sent> sent;
  std::map<std::string, flutter::BinaryMessageHandler> handlers;
};

const flutter::StandardMethodCodec& MethodCodec() {
  return flutter::StandardMethodCodec::GetInstance();
}

// Records the outcome a result got, as text.
std::unique_ptr<flutter::MethodResult<EncodableValue>> RecordInto(std::string* outcome) {
  // The callbacks append instead of assigning, so a result completed twice shows up as joined
  // text, such as "Success(7)NotImplemented", and fails the comparison. They hold the raw pointer,
  // so the string must outlive the result. A null value gives "Success()", and error details are
  // left out of the text.
  return std::make_unique<flutter::MethodResultFunctions<EncodableValue>>(
      [outcome](const EncodableValue* value) {
        *outcome += value ? "Success(" + engine_driver::Describe(*value) + ")" : "Success()";
      },
      [outcome](const std::string& code, const std::string& message, const EncodableValue*) {
        *outcome += "Error(" + code + ", " + message + ")";
      },
      [outcome] { *outcome += "NotImplemented"; });
}

TEST(MethodChannelTest, InvokeMethodWithoutResultSendsExpectingNoReply) {
  RecordingMessenger messenger;
  flutter::MethodChannel channel(&messenger, "test", &MethodCodec());
  channel.InvokeMethod("m", std::make_unique<EncodableValue>(1));
  ASSERT_EQ(messenger.sent.size(), 1u);
  EXPECT_EQ(messenger.sent[0].channel, "test");
  // The method name comes first, then the argument, each with a type byte in front: 0x07, length 1
  // and 'm' for the string, then 0x03 and the four little-endian bytes of the 32-bit integer 1.
  EXPECT_EQ(messenger.sent[0].message, (Bytes{0x07, 0x01, 'm', 0x03, 1, 0, 0, 0}));
  EXPECT_EQ(messenger.sent[0].reply, nullptr);
}

TEST(MethodChannelTest, InvokeMethodPassesTheDecodedReplyToTheResult) {
  struct Case {
    const char* name;
    Bytes reply;
    std::string outcome;
    std::string messages;
  };
  // A non-empty reply starts with an envelope byte: 0x00 for success, followed by the value, or
  // 0x01 for an error, followed by code, message and details. So 0x00, 0x03, 7, 0, 0, 0 is success
  // with the integer 7. An empty messages field demands that nothing is written to standard error.
  const std::vector<Case> cases = {
      {"empty reply", {}, "NotImplemented", ""},
      {"success", {0x00, 0x03, 7, 0, 0, 0}, "Success(7)", ""},
      {"success with null", {0x00, 0x00}, "Success()", ""},
      {"error", {0x01, 0x07, 0x01, 'c', 0x07, 0x01, 'm', 0x00}, "Error(c, m)", ""},
      {"undecodable", {0x05}, "NotImplemented",
       "Unable to decode reply to method invocation on channel test"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    RecordingMessenger messenger;
    flutter::MethodChannel channel(&messenger, "test", &MethodCodec());
    std::string outcome;
    channel.InvokeMethod("m", nullptr, RecordInto(&outcome));
    ASSERT_EQ(messenger.sent.size(), 1u);
    ASSERT_NE(messenger.sent[0].reply, nullptr);
    // Starts only now, so that just the output of handling the reply is captured; Finish puts
    // standard error back before the expectations run.
    StderrCapture capture;
    // data() of an empty vector may or may not be null, so the empty reply is passed as an
    // explicit null with size 0.
    messenger.sent[0].reply(test_case.reply.empty() ? nullptr : test_case.reply.data(),
                            test_case.reply.size());
    std::string messages = capture.Finish();
    EXPECT_EQ(outcome, test_case.outcome);
    ExpectMessages(messages, test_case.messages);
  }
}

TEST(MethodChannelTest, HandlerGetsTheDecodedCallAndANullHandlerRemovesIt) {
  RecordingMessenger messenger;
  flutter::MethodChannel channel(&messenger, "test", &MethodCodec());
  std::string seen;
  channel.SetMethodCallHandler([&seen](const flutter::MethodCall<EncodableValue>& call,
                                       std::unique_ptr<flutter::MethodResult<EncodableValue>> result) {
    seen = call.method_name() + " " + engine_driver::Describe(*call.arguments());
    result->Success(EncodableValue(true));
  });
  // Stops the test if no handler was installed: operator[] below would insert an empty one, and
  // calling it would throw std::bad_function_call.
  ASSERT_EQ(messenger.handlers.count("test"), 1u);

  const Bytes call = {0x07, 0x01, 'm', 0x03, 9, 0, 0, 0};
  Bytes reply;
  // The handler answers before it returns, so reply is already filled when the expectations below
  // read it.
  messenger.handlers["test"](call.data(), call.size(), [&reply](const uint8_t* data, size_t size) {
    reply.assign(data, data + size);
  });
  EXPECT_EQ(seen, "m 9");
  EXPECT_EQ(reply, (Bytes{0x00, 0x01}));

  channel.SetMethodCallHandler(nullptr);
  EXPECT_EQ(messenger.handlers.count("test"), 0u);
}

TEST(MethodChannelTest, ChannelBufferControlsAreMethodCallsOnTheControlChannel) {
  struct Case {
    const char* name;
    std::function<void(flutter::MethodChannel<EncodableValue>&)> action;
    std::string method;
    EncodableValue arguments;
  };
  // The flag sent is the inverse of the setter's argument: SetWarnsOnOverflow(true) sends false,
  // and false sends true. The channel's own name goes first in the list.
  const std::vector<Case> cases = {
      {"resize", [](auto& channel) { channel.Resize(3); }, "resize",
       EncodableValue(EncodableList{EncodableValue("test"), EncodableValue(3)})},
      {"warn on overflow", [](auto& channel) { channel.SetWarnsOnOverflow(true); }, "overflow",
       EncodableValue(EncodableList{EncodableValue("test"), EncodableValue(false)})},
      {"do not warn on overflow", [](auto& channel) { channel.SetWarnsOnOverflow(false); },
       "overflow", EncodableValue(EncodableList{EncodableValue("test"), EncodableValue(true)})},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    RecordingMessenger messenger;
    flutter::MethodChannel channel(&messenger, "test", &MethodCodec());
    test_case.action(channel);
    ASSERT_EQ(messenger.sent.size(), 1u);
    // The message leaves on the control channel, so "test" appears only inside the arguments.
    EXPECT_EQ(messenger.sent[0].channel, "dev.flutter/channel-buffers");
    EXPECT_EQ(messenger.sent[0].reply, nullptr);
    auto call = MethodCodec().DecodeMethodCall(messenger.sent[0].message);
    // Must hold before the dereferences below, since decoding can yield null.
    ASSERT_TRUE(call);
    EXPECT_EQ(call->method_name(), test_case.method);
    EXPECT_EQ(*call->arguments(), test_case.arguments);
  }
}

TEST(BasicMessageChannelTest, SendsAndAnswersEncodedMessages) {
  RecordingMessenger messenger;
  flutter::BasicMessageChannel channel(&messenger, "basic",
                                       &flutter::StandardMessageCodec::GetInstance());
  channel.Send(EncodableValue("hi"));
  ASSERT_EQ(messenger.sent.size(), 1u);
  EXPECT_EQ(messenger.sent[0].message, (Bytes{0x07, 0x02, 'h', 'i'}));

  channel.SetMessageHandler(
      [](const EncodableValue& message, const flutter::MessageReply<EncodableValue>& reply) {
        // Returning the message twice makes the reply differ from the input, so a mere echo of the
        // raw bytes would not pass.
        reply(EncodableValue(EncodableList{message, message}));
      });
  const Bytes message = {0x01};
  Bytes reply;
  messenger.handlers["basic"](message.data(), message.size(),
                              [&reply](const uint8_t* data, size_t size) {
                                reply.assign(data, data + size);
                              });
  // A list is its type byte 0x0c, the count 2, then the elements; each is 0x01, the encoding of
  // true that was sent in.
  EXPECT_EQ(reply, (Bytes{0x0c, 0x02, 0x01, 0x01}));
}

}  // namespace
