// The engine's messenger: binary messages between the platform side and the app's Dart side.
#ifndef DEVKIT_FLUTTER_INCLUDE_FLUTTER_MESSENGER_H_
#define DEVKIT_FLUTTER_INCLUDE_FLUTTER_MESSENGER_H_

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "flutter_export.h"

#if defined(__cplusplus)
extern "C" {
#endif

// An engine's messenger. It is reference counted and may outlive its engine; see
// FlutterDesktopMessengerIsAvailable.
typedef struct FlutterDesktopMessenger* FlutterDesktopMessengerRef;

// The handle through which a message is answered.
typedef struct _FlutterPlatformMessageResponseHandle FlutterDesktopMessageResponseHandle;

// Receives the reply to a message sent with FlutterDesktopMessengerSendWithReply.
typedef void (*FlutterDesktopBinaryReply)(const uint8_t* data, size_t data_size, void* user_data);

// A message delivered to a channel callback.
typedef struct {
  // The size of this struct, in bytes.
  size_t struct_size;
  // The channel the message arrived on.
  const char* channel;
  // The message bytes; valid only during the callback.
  const uint8_t* message;
  // The number of message bytes.
  size_t message_size;
  // When non-null, the receiver must call FlutterDesktopMessengerSendResponse with it exactly
  // once.
  const FlutterDesktopMessageResponseHandle* response_handle;
} FlutterDesktopMessage;

// Receives the messages of one channel.
typedef void (*FlutterDesktopMessageCallback)(FlutterDesktopMessengerRef /* messenger */,
                                              const FlutterDesktopMessage* /* message */,
                                              void* /* user data */);

// Sends a message with no reply expected. Returns false when it could not be sent.
FLUTTER_EXPORT bool FlutterDesktopMessengerSend(FlutterDesktopMessengerRef messenger,
                                                const char* channel,
                                                const uint8_t* message,
                                                const size_t message_size);

// Sends a message; `reply` is called with the answer. Returns false when it could not be sent, in
// which case `reply` is never called.
FLUTTER_EXPORT bool FlutterDesktopMessengerSendWithReply(FlutterDesktopMessengerRef messenger,
                                                         const char* channel,
                                                         const uint8_t* message,
                                                         const size_t message_size,
                                                         const FlutterDesktopBinaryReply reply,
                                                         void* user_data);

// Answers a message delivered to a channel callback. `handle` is invalid after this call.
FLUTTER_EXPORT void FlutterDesktopMessengerSendResponse(
    FlutterDesktopMessengerRef messenger,
    const FlutterDesktopMessageResponseHandle* handle,
    const uint8_t* data,
    size_t data_length);

// Installs the callback for `channel`, replacing any earlier one. A null callback removes it.
FLUTTER_EXPORT void FlutterDesktopMessengerSetCallback(FlutterDesktopMessengerRef messenger,
                                                       const char* channel,
                                                       FlutterDesktopMessageCallback callback,
                                                       void* user_data);

// Takes a reference to the messenger. Thread-safe. Returns `messenger`.
FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopMessengerAddRef(FlutterDesktopMessengerRef messenger);

// Drops a reference to the messenger. Thread-safe.
FLUTTER_EXPORT void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger);

// Whether the messenger's engine is still running. Off the platform thread, call it while holding
// the messenger's lock.
FLUTTER_EXPORT bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger);

// Takes the messenger's lock. Returns `messenger`.
FLUTTER_EXPORT FlutterDesktopMessengerRef
FlutterDesktopMessengerLock(FlutterDesktopMessengerRef messenger);

// Releases the messenger's lock.
FLUTTER_EXPORT void FlutterDesktopMessengerUnlock(FlutterDesktopMessengerRef messenger);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // DEVKIT_FLUTTER_INCLUDE_FLUTTER_MESSENGER_H_
