// The engine's C API, as plugins import it from flutter_windows.dll.

#include <flutter_messenger.h>
#include <flutter_plugin_registrar.h>
#include <flutter_texture_registrar.h>
#include <flutter_windows.h>

#include <mutex>

#include "engine.h"
#include "messenger.h"

// ---------------------------------------------------------------------------------------------
// Messenger.

bool FlutterDesktopMessengerSend(FlutterDesktopMessengerRef messenger,
                                 const char* channel,
                                 const uint8_t* message,
                                 const size_t message_size) {
  // The null reply skips only the queued answer; recording and the count after shutdown work the
  // same way.
  return FlutterDesktopMessengerSendWithReply(messenger, channel, message, message_size, nullptr,
                                              nullptr);
}

// No app answers here: the message is recorded for the driver to read, and a sender that wants a
// reply gets an empty one queued.
bool FlutterDesktopMessengerSendWithReply(FlutterDesktopMessengerRef messenger,
                                          const char* channel,
                                          const uint8_t* message,
                                          const size_t message_size,
                                          const FlutterDesktopBinaryReply reply,
                                          void* user_data) {
  // Bad arguments fail before the lock and are not counted as sends after shutdown.
  if (!messenger || !channel) {
    return false;
  }
  // One hold covers both the engine check and its use, so no other holder of the mutex can change
  // the pointer in between. The mutex is recursive, so a thread that already called
  // FlutterDesktopMessengerLock can send without deadlocking.
  std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
  if (!messenger->engine) {
    // The engine is shutting down: the message is dropped, and counted for the driver.
    RecordSendAfterShutdown();
    return false;
  }
  messenger->engine->RecordSent(channel, message, message_size);
  if (reply) {
    // Reached only once the message is recorded, so the failure paths above never queue a reply.
    messenger->engine->QueueEmptyReply(reply, user_data);
  }
  return true;
}

void FlutterDesktopMessengerSendResponse(FlutterDesktopMessengerRef messenger,
                                         const FlutterDesktopMessageResponseHandle* handle,
                                         const uint8_t* data,
                                         size_t data_length) {
  if (!messenger) {
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
  // A late answer is dropped silently once the engine is gone; unlike a late send, it is not
  // counted.
  if (messenger->engine) {
    messenger->engine->Respond(handle, data, data_length);
  }
}

void FlutterDesktopMessengerSetCallback(FlutterDesktopMessengerRef messenger,
                                        const char* channel,
                                        FlutterDesktopMessageCallback callback,
                                        void* user_data) {
  if (!messenger || !channel) {
    return;
  }
  std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
  if (messenger->engine) {
    // A null callback is passed on as is, since that is how a channel's callback is removed.
    messenger->engine->SetCallback(channel, callback, user_data);
  }
}

FlutterDesktopMessengerRef FlutterDesktopMessengerAddRef(FlutterDesktopMessengerRef messenger) {
  AddMessengerReference(messenger);
  return messenger;
}

void FlutterDesktopMessengerRelease(FlutterDesktopMessengerRef messenger) {
  ReleaseMessengerReference(messenger);
}

bool FlutterDesktopMessengerIsAvailable(FlutterDesktopMessengerRef messenger) {
  if (!messenger) {
    return false;
  }
  std::lock_guard<std::recursive_mutex> lock(messenger->mutex);
  // The lock ends with this return, so the answer can go stale at once unless the caller already
  // holds the messenger's lock around both this call and what depends on it.
  return messenger->engine != nullptr;
}

FlutterDesktopMessengerRef FlutterDesktopMessengerLock(FlutterDesktopMessengerRef messenger) {
  if (messenger) {
    // Stays held after the return and needs one matching FlutterDesktopMessengerUnlock for each
    // call. Meanwhile the same thread may use the other messenger functions, which lock again
    // recursively.
    messenger->mutex.lock();
  }
  return messenger;
}

void FlutterDesktopMessengerUnlock(FlutterDesktopMessengerRef messenger) {
  if (messenger) {
    // Must run on the thread that locked, as std::recursive_mutex requires.
    messenger->mutex.unlock();
  }
}

// ---------------------------------------------------------------------------------------------
// Registrar.

FlutterDesktopMessengerRef FlutterDesktopPluginRegistrarGetMessenger(
    FlutterDesktopPluginRegistrarRef registrar) {
  // This function makes no AddRef call, so a plugin that keeps the messenger past the engine's
  // life must take its own reference. The registrar is dereferenced, so it must still be alive.
  return registrar ? registrar->engine->messenger() : nullptr;
}

FlutterDesktopTextureRegistrarRef FlutterDesktopRegistrarGetTextureRegistrar(
    FlutterDesktopPluginRegistrarRef registrar) {
  return registrar ? registrar->engine->texture_registrar() : nullptr;
}

void FlutterDesktopPluginRegistrarSetDestructionHandler(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopOnPluginRegistrarDestroyed callback) {
  if (registrar) {
    registrar->engine->AddDestructionHandler(callback);
  }
}

// ---------------------------------------------------------------------------------------------
// Textures: none can be registered.

int64_t FlutterDesktopTextureRegistrarRegisterExternalTexture(
    FlutterDesktopTextureRegistrarRef /*texture_registrar*/,
    const FlutterDesktopTextureInfo* /*info*/) {
  // The API's failure value, so a plugin never obtains a texture id from this engine.
  return -1;
}

void FlutterDesktopTextureRegistrarUnregisterExternalTexture(
    FlutterDesktopTextureRegistrarRef /*texture_registrar*/,
    int64_t /*texture_id*/,
    void (*callback)(void* user_data),
    void* user_data) {
  // Nothing to wait for.
  if (callback) {
    // Runs on the calling thread before this function returns, whatever the id, so a plugin that
    // frees its texture data in the callback still gets to do so. That data may be gone once this
    // call is back.
    callback(user_data);
  }
}

bool FlutterDesktopTextureRegistrarMarkExternalTextureFrameAvailable(
    FlutterDesktopTextureRegistrarRef /*texture_registrar*/,
    int64_t /*texture_id*/) {
  // With no texture ever registered, every id is unknown.
  return false;
}

// ---------------------------------------------------------------------------------------------
// Windows: the engine is headless, so there are no views.

FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetView(
    FlutterDesktopPluginRegistrarRef /*registrar*/) {
  // The documented result for an engine without an implicit view; plugins must check it before
  // asking for a window.
  return nullptr;
}

FlutterDesktopViewRef FlutterDesktopPluginRegistrarGetViewById(
    FlutterDesktopPluginRegistrarRef /*registrar*/,
    FlutterDesktopViewId /*view_id*/) {
  return nullptr;
}

void FlutterDesktopPluginRegistrarRegisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopWindowProcCallback delegate,
    void* user_data) {
  if (registrar) {
    registrar->engine->AddWindowProcDelegate(delegate, user_data);
  }
}

void FlutterDesktopPluginRegistrarUnregisterTopLevelWindowProcDelegate(
    FlutterDesktopPluginRegistrarRef registrar,
    FlutterDesktopWindowProcCallback delegate) {
  if (registrar) {
    // Only the callback is passed, without user data, so registrations sharing one callback cannot
    // be told apart here.
    registrar->engine->RemoveWindowProcDelegate(delegate);
  }
}

HWND FlutterDesktopViewGetHWND(FlutterDesktopViewRef /*view*/) {
  return nullptr;
}

IDXGIAdapter* FlutterDesktopViewGetGraphicsAdapter(FlutterDesktopViewRef /*view*/) {
  // Direct3D 11 device creation accepts a null adapter and then picks the default one, so a plugin
  // passing this on can still create a device.
  return nullptr;
}
