// The parts of the wrapper that talk to the engine's C API: the binary messenger, the reply
// manager behind EngineMethodResult, the channel buffer controls and the texture registrar.

#include <flutter_messenger.h>
#include <flutter_texture_registrar.h>

#include <cassert>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "binary_messenger_impl.h"
#include "include/flutter/basic_message_channel.h"
#include "include/flutter/engine_method_result.h"
#include "include/flutter/method_call.h"
#include "include/flutter/standard_method_codec.h"
#include "texture_registrar_impl.h"

namespace flutter {

// ---------------------------------------------------------------------------------------------
// BinaryMessengerImpl.

namespace {

// What a reply to a message sent with FlutterDesktopMessengerSendWithReply goes to.
struct ReplyCapture {
  // Not empty: Send takes its no-reply path for an empty callback, so ForwardReply calls this
  // without a check.
  BinaryReply reply;
};

// Calls the reply once, then frees its capture.
void ForwardReply(const uint8_t* data, size_t data_size, void* user_data) {
  auto* capture = static_cast<ReplyCapture*>(user_data);
  capture->reply(data, data_size);
  // The function lives inside the capture, so the delete has to wait until the call has returned.
  delete capture;
}

// The engine's callback for every channel with a handler: `user_data` is the handler.
void ForwardToHandler(FlutterDesktopMessengerRef messenger,
                      const FlutterDesktopMessage* message,
                      void* user_data) {
  auto* response_handle = message->response_handle;
  // The reply may be given long after this callback returns, so the lambda shares a counted
  // reference to the messenger; it is released when the last copy of the lambda goes.
  std::shared_ptr<FlutterDesktopMessenger> messenger_ptr(FlutterDesktopMessengerAddRef(messenger),
                                                         &FlutterDesktopMessengerRelease);
  // `mutable` lets the lambda clear its own copy of the handle after answering, which is how a
  // second call to it is recognised.
  BinaryReply reply_handler = [messenger_ptr, response_handle](const uint8_t* reply,
                                                               size_t reply_size) mutable {
    // This can be called on any thread: hold the messenger's lock while using it.
    std::unique_ptr<FlutterDesktopMessenger, decltype(&FlutterDesktopMessengerUnlock)> lock(
        FlutterDesktopMessengerLock(messenger_ptr.get()), &FlutterDesktopMessengerUnlock);
    // Checked with the lock held, so that the engine cannot go away between this test and the
    // response being sent.
    if (!FlutterDesktopMessengerIsAvailable(messenger_ptr.get())) {
      // The engine is gone; there is no one to answer.
      return;
    }
    if (!response_handle) {
      std::cerr << "Error: Response can be set only once. Ignoring duplicate response."
                << std::endl;
      return;
    }
    FlutterDesktopMessengerSendResponse(messenger_ptr.get(), response_handle, reply, reply_size);
    // The handle is invalid from here on.
    response_handle = nullptr;
  };
  // `user_data` is the address of the entry in handlers_ that SetMessageHandler registered. The
  // handler runs from that entry, not from a copy, so the entry has to stay there during the call.
  const BinaryMessageHandler& message_handler = *static_cast<BinaryMessageHandler*>(user_data);
  message_handler(message->message, message->message_size, std::move(reply_handler));
}

}  // namespace

// Takes no reference on the messenger, so the messenger must outlive this object.
BinaryMessengerImpl::BinaryMessengerImpl(FlutterDesktopMessengerRef core_messenger)
    : messenger_(core_messenger) {}

BinaryMessengerImpl::~BinaryMessengerImpl() = default;

void BinaryMessengerImpl::Send(const std::string& channel,
                               const uint8_t* message,
                               size_t message_size,
                               BinaryReply reply) const {
  if (reply == nullptr) {
    FlutterDesktopMessengerSend(messenger_, channel.c_str(), message, message_size);
    return;
  }
  // On the heap because the answer can come after Send has returned. Once the send succeeds, the
  // capture belongs to ForwardReply.
  auto* capture = new ReplyCapture{std::move(reply)};
  bool sent = FlutterDesktopMessengerSendWithReply(messenger_, channel.c_str(), message,
                                                   message_size, ForwardReply, capture);
  // A failed send means ForwardReply will not run, so the capture is freed here; the caller's
  // reply is dropped without being called.
  if (!sent) {
    delete capture;
  }
}

void BinaryMessengerImpl::SetMessageHandler(const std::string& channel,
                                            BinaryMessageHandler handler) {
  if (!handler) {
    // A channel that has no handler is accepted too: the erase then finds nothing.
    handlers_.erase(channel);
    FlutterDesktopMessengerSetCallback(messenger_, channel.c_str(), nullptr, nullptr);
    return;
  }
  // Makes an entry or reuses the channel's present one. Replacing a handler therefore keeps its
  // address, and adding other channels does not move it.
  BinaryMessageHandler* stored_handler = &handlers_[channel];
  *stored_handler = std::move(handler);
  FlutterDesktopMessengerSetCallback(messenger_, channel.c_str(), ForwardToHandler,
                                     stored_handler);
}

// ---------------------------------------------------------------------------------------------
// ReplyManager.

namespace internal {

// A non-empty reply_handler_ means that the message is still unanswered: SendResponseData clears
// it after replying, and the destructor warns if it is still set.
ReplyManager::ReplyManager(BinaryReply reply_handler) : reply_handler_(std::move(reply_handler)) {
  // Tests the member, as the parameter has already been moved from. Builds with NDEBUG leave this
  // check out.
  assert(reply_handler_);
}

ReplyManager::~ReplyManager() {
  if (reply_handler_) {
    // The engine may be gone by now, so no reply is attempted.
    std::cerr << "Warning: Failed to respond to a message. This is a memory leak." << std::endl;
  }
}

void ReplyManager::SendResponseData(const std::vector<uint8_t>* data) {
  if (!reply_handler_) {
    std::cerr << "Error: Only one of Success, Error, or NotImplemented can be called, and it "
                 "can be called exactly once. Ignoring duplicate result."
              << std::endl;
    return;
  }
  // Null and empty data both go out as (nullptr, 0), the empty reply that a caller reads as not
  // implemented; a vector of 3 bytes goes out as its pointer and 3.
  const uint8_t* message = data && !data->empty() ? data->data() : nullptr;
  size_t message_size = data ? data->size() : 0;
  reply_handler_(message, message_size);
  // Besides marking the message as answered, this releases whatever the handler holds, such as its
  // reference to the messenger.
  reply_handler_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Channel buffer controls.

namespace {

// The channel on which the app's side takes channel buffer commands.
constexpr char kControlChannelName[] = "dev.flutter/channel-buffers";

void SendControlCall(BinaryMessenger* messenger, const std::string& method, EncodableList args) {
  const StandardMethodCodec& codec = StandardMethodCodec::GetInstance();
  // Filled by assignment because EncodableValue's converting constructor copies its argument even
  // when given an rvalue, whereas the assignment moves the list.
  auto arguments = std::make_unique<EncodableValue>();
  *arguments = std::move(args);
  MethodCall<EncodableValue> call(method, std::move(arguments));
  std::unique_ptr<std::vector<uint8_t>> message = codec.EncodeMethodCall(call);
  // The null reply selects Send's path without a capture, so the outcome of the command is not
  // reported back.
  messenger->Send(kControlChannelName, message->data(), message->size(), nullptr);
}

}  // namespace

void ResizeChannel(BinaryMessenger* messenger, std::string name, int new_size) {
  // For the name "a" and a size of 5 this sends the method "resize" with the list ["a", 5].
  SendControlCall(messenger, "resize",
                  EncodableList{EncodableValue(name), EncodableValue(static_cast<int32_t>(new_size))});
}

void SetChannelWarnsOnOverflow(BinaryMessenger* messenger, std::string name, bool warns) {
  // The flag sent says whether overflow is allowed, the reverse of `warns`: warns = true sends
  // [name, false].
  SendControlCall(messenger, "overflow", EncodableList{EncodableValue(name), EncodableValue(!warns)});
}

}  // namespace internal

// ---------------------------------------------------------------------------------------------
// TextureRegistrarImpl.

namespace {

const FlutterDesktopPixelBuffer* CopyPixelBuffer(size_t width, size_t height, void* user_data) {
  // `user_data` is the pointer RegisterTexture took from the variant. Each callback casts to the
  // alternative it was registered with, so the two must be changed together.
  return static_cast<PixelBufferTexture*>(user_data)->CopyPixelBuffer(width, height);
}

const FlutterDesktopGpuSurfaceDescriptor* ObtainGpuSurface(size_t width,
                                                           size_t height,
                                                           void* user_data) {
  return static_cast<GpuSurfaceTexture*>(user_data)->ObtainDescriptor(width, height);
}

void RunUnregisterCallback(void* user_data) {
  auto* callback = static_cast<std::function<void()>*>(user_data);
  // Empty when the caller wants no notice, as in the one-argument UnregisterTexture; the heap copy
  // is still freed below.
  if (*callback) {
    (*callback)();
  }
  delete callback;
}

}  // namespace

TextureRegistrarImpl::TextureRegistrarImpl(FlutterDesktopTextureRegistrarRef texture_registrar_ref)
    : texture_registrar_ref_(texture_registrar_ref) {}

TextureRegistrarImpl::~TextureRegistrarImpl() = default;

// The engine is given a pointer into *texture, not a copy, so the variant must stay alive, in
// place and with the same alternative until unregistration has completed.
int64_t TextureRegistrarImpl::RegisterTexture(TextureVariant* texture) {
  FlutterDesktopTextureInfo info = {};
  if (auto* pixel_buffer_texture = std::get_if<PixelBufferTexture>(texture)) {
    info.type = kFlutterDesktopPixelBufferTexture;
    info.pixel_buffer_config.callback = CopyPixelBuffer;
    info.pixel_buffer_config.user_data = pixel_buffer_texture;
  } else if (auto* gpu_surface_texture = std::get_if<GpuSurfaceTexture>(texture)) {
    info.type = kFlutterDesktopGpuSurfaceTexture;
    // Tells the engine how large this structure was when the plugin was compiled, so it can tell
    // which fields are present.
    info.gpu_surface_config.struct_size = sizeof(FlutterDesktopGpuSurfaceTextureConfig);
    info.gpu_surface_config.type = gpu_surface_texture->surface_type();
    info.gpu_surface_config.callback = ObtainGpuSurface;
    info.gpu_surface_config.user_data = gpu_surface_texture;
  } else {
    std::cerr << "Attempting to register unknown texture variant." << std::endl;
    // Reports failure without having called the engine.
    return -1;
  }
  return FlutterDesktopTextureRegistrarRegisterExternalTexture(texture_registrar_ref_, &info);
}

bool TextureRegistrarImpl::MarkTextureFrameAvailable(int64_t texture_id) {
  // Only announces a frame; the engine fetches its content later through CopyPixelBuffer or
  // ObtainGpuSurface.
  return FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(texture_registrar_ref_,
                                                                         texture_id);
}

void TextureRegistrarImpl::UnregisterTexture(int64_t texture_id, std::function<void()> callback) {
  // The callback crosses the C API as a heap copy that RunUnregisterCallback runs and deletes. Its
  // call is the sign that the engine has finished with the texture, so the texture may be
  // destroyed from then on.
  FlutterDesktopTextureRegistrarUnregisterExternalTexture(
      texture_registrar_ref_, texture_id, RunUnregisterCallback,
      new std::function<void()>(std::move(callback)));
}

bool TextureRegistrarImpl::UnregisterTexture(int64_t texture_id) {
  // Without a platform thread to wait on, the callback form is used and not waited for.
  UnregisterTexture(texture_id, nullptr);
  // True means only that the request was made: the engine may still be using the texture when this
  // returns.
  return true;
}

}  // namespace flutter
