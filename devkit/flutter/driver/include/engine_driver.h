// The driver API of our flutter_windows.dll: what a test or a tool uses to play the part of a
// Flutter app's runner and Dart side. It is separate from the engine's own C functions (which the
// plugin imports under their real names) and has names of its own.
//
// Threading: an engine belongs to the thread that created it, its platform thread. Every function
// here except EngineDriverGetSentMessage/EngineDriverSentMessageCount is called on that thread.
//
// The app's side has no handlers of its own: a plugin's FlutterDesktopMessengerSendWithReply is
// recorded and answered with an empty reply, which is delivered on the platform thread when it
// next pumps its messages (never from inside the send).
//
// Messages from the app's side reach a plugin as in an app: posted to the engine's window and
// delivered when the platform thread's message loop dispatches them, so a loop that runs inside a
// plugin's call (a control that pumps while it waits) can deliver the next message, or close the
// window, in the middle of that call.
#ifndef DEVKIT_FLUTTER_DRIVER_INCLUDE_ENGINE_DRIVER_H_
#define DEVKIT_FLUTTER_DRIVER_INCLUDE_ENGINE_DRIVER_H_

#include <flutter_plugin_registrar.h>
#include <stddef.h>
#include <stdint.h>
#include <windows.h>

#ifdef FLUTTER_DESKTOP_LIBRARY
#define ENGINE_DRIVER_EXPORT __declspec(dllexport)
#else
#define ENGINE_DRIVER_EXPORT __declspec(dllimport)
#endif

#if defined(__cplusplus)
extern "C" {
#endif

typedef struct EngineDriverEngine* EngineDriverRef;

// Creates an engine with its plugin registrar and messenger. The calling thread becomes the
// engine's platform thread; COM is initialised on it as a single-threaded apartment (as a Flutter
// runner does), and uninitialised again by EngineDriverDestroy.
ENGINE_DRIVER_EXPORT EngineDriverRef EngineDriverCreate(void);

// Destroys the registrar (if EngineDriverDestroyRegistrar or a closed window has not already) and
// then the engine; takes a WM_QUIT left in the thread's queue by a closed window (as the runner's
// loop would have) and uninitialises COM. Call it after the outermost frame that used the engine
// has returned.
ENGINE_DRIVER_EXPORT void EngineDriverDestroy(EngineDriverRef engine);

// The engine's registrar, as a generated plugin registrant would pass it to a plugin. Null after
// EngineDriverDestroyRegistrar.
ENGINE_DRIVER_EXPORT FlutterDesktopPluginRegistrarRef
EngineDriverGetRegistrar(EngineDriverRef engine);

// Shuts the engine down as a runner does: runs every registrar destruction handler, then makes the
// messenger unavailable (FlutterDesktopMessengerIsAvailable answers false from then on, and
// messages sent to it are dropped).
ENGINE_DRIVER_EXPORT void EngineDriverDestroyRegistrar(EngineDriverRef engine);

// Loads a plugin DLL by file name (LoadLibraryW) and calls its exported registration function
// (for example "TorvanePluginCApiRegisterWithRegistrar") with the engine's registrar. Returns the
// module, which stays loaded until the caller passes it to FreeLibrary, or null when the DLL or
// the export cannot be found, or after EngineDriverDestroyRegistrar.
ENGINE_DRIVER_EXPORT HMODULE EngineDriverLoadPlugin(EngineDriverRef engine,
                                                    const wchar_t* dll_path,
                                                    const char* register_function);

// Sends a message from the app's side on `channel`, as the engine delivers a platform message:
// it is posted to the engine's own window on the platform thread (its task runner), and the
// handler that the plugin installed for that channel runs when the thread's message loop
// dispatches it. This call then pumps the calling thread's messages (messages posted before it
// are dispatched first) until one of these: the handler has returned, with whatever the plugin
// ran before returning; the reply has come; the registrar is gone; a WM_QUIT was taken (it ends
// the pumping, as it ends a runner's loop). A reply that comes later (a plugin that answers from
// another thread, or after the handler returned) arrives later: waiting for it is the caller's.
// A channel with no handler gets an empty reply. Returns an id for EngineDriverGetReply, or -1
// when nothing was delivered (after the registrar is gone).
ENGINE_DRIVER_EXPORT int64_t EngineDriverSendMessage(EngineDriverRef engine,
                                                     const char* channel,
                                                     const uint8_t* message,
                                                     size_t message_size);

// Posts a message as EngineDriverSendMessage does, and returns its id at once: the handler runs
// when the platform thread next pumps its messages. Several messages may be in flight, as from a
// Dart app that does not await each call; they are delivered in the order posted.
ENGINE_DRIVER_EXPORT int64_t EngineDriverPostMessage(EngineDriverRef engine,
                                                     const char* channel,
                                                     const uint8_t* message,
                                                     size_t message_size);

// Delivers a message at once: the handler runs inside this call, on the calling thread, before
// anything the thread's queue holds. For measuring a plugin without the cost of the engine's
// posting.
ENGINE_DRIVER_EXPORT int64_t EngineDriverSendMessageNow(EngineDriverRef engine,
                                                        const char* channel,
                                                        const uint8_t* message,
                                                        size_t message_size);

// Closes the engine's window as a runner's window is closed: posts WM_CLOSE to it. When a message
// loop of the platform thread dispatches it (the test's, or one running inside a plugin's call),
// its WM_DESTROY runs the registrar's destruction handlers, makes the messenger unavailable and
// posts WM_QUIT. The engine's memory stays valid until EngineDriverDestroy. False when the window
// is already gone.
ENGINE_DRIVER_EXPORT bool EngineDriverPostClose(EngineDriverRef engine);

// The reply to the message with `id`: returns false while no reply has been sent (a result that
// was destroyed without an answer never gets one), true with the reply bytes otherwise. An empty
// reply (not implemented, or no handler) gives true with *reply_size 0. The bytes stay valid until
// EngineDriverReleaseReply for `id` or the engine's destruction.
ENGINE_DRIVER_EXPORT bool EngineDriverGetReply(EngineDriverRef engine,
                                               int64_t id,
                                               const uint8_t** reply,
                                               size_t* reply_size);

// Where the reply to the message with `id` came among everything that came from this engine's
// plugins, replies and sent messages counted together from 1 in the order they came (so a test
// can tell an event sent before a reply from one sent after it); 0 while there is no reply.
ENGINE_DRIVER_EXPORT uint64_t EngineDriverReplySequence(EngineDriverRef engine, int64_t id);

// The same count for the sent message at `index` (EngineDriverGetSentMessage); 0 out of range.
ENGINE_DRIVER_EXPORT uint64_t EngineDriverSentMessageSequence(EngineDriverRef engine,
                                                              size_t index);

// Lets the reply to the message with `id` go: the engine keeps every reply until then (or until it
// is destroyed), so a long run that has read each reply releases it to hold no memory for it.
// Afterwards EngineDriverGetReply for `id` answers false and the bytes it gave are freed. When the
// message has not been answered yet, its answer is dropped when it comes. Returns false when there
// is nothing to let go: an id never given out, or one already released.
ENGINE_DRIVER_EXPORT bool EngineDriverReleaseReply(EngineDriverRef engine, int64_t id);

// Every message that plugins sent to the app's side through this engine's messenger
// (FlutterDesktopMessengerSend / SendWithReply), in the order sent. May be called on any thread.
ENGINE_DRIVER_EXPORT size_t EngineDriverSentMessageCount(EngineDriverRef engine);

// One sent message. The pointers stay valid until EngineDriverClearSentMessages or destruction.
// *thread_id is the id of the thread that sent it. Returns false for an index out of range.
ENGINE_DRIVER_EXPORT bool EngineDriverGetSentMessage(EngineDriverRef engine,
                                                     size_t index,
                                                     const char** channel,
                                                     const uint8_t** message,
                                                     size_t* message_size,
                                                     DWORD* thread_id);

ENGINE_DRIVER_EXPORT void EngineDriverClearSentMessages(EngineDriverRef engine);

// How many messages plugins sent, in this process and on any thread, through a messenger whose
// registrar had already been destroyed (EngineDriverDestroyRegistrar or EngineDriverDestroy): the
// engine drops them, and a plugin should send none. Counted from the library's load. Any thread.
ENGINE_DRIVER_EXPORT size_t EngineDriverSendsAfterShutdown(void);

// Dispatches every Win32 message waiting in the calling thread's queue (as a runner's message
// loop does), then returns. A WM_QUIT ends it, taken out of the queue, as it ends a runner's loop.
// Returns the number of messages dispatched.
ENGINE_DRIVER_EXPORT size_t EngineDriverPumpMessages(void);

// Pumps the calling thread's messages for `milliseconds`, waiting for new ones in between; a
// WM_QUIT ends it early.
ENGINE_DRIVER_EXPORT void EngineDriverPumpMessagesFor(DWORD milliseconds);

#if defined(__cplusplus)
}  // extern "C"
#endif

#endif  // DEVKIT_FLUTTER_DRIVER_INCLUDE_ENGINE_DRIVER_H_
