// Our engine stand-in: one registrar, one messenger, and the app's side played by a driver.
//
// Locks: a messenger's (recursive) mutex guards its engine pointer and is what
// FlutterDesktopMessengerLock takes; an engine's own mutex guards its tables. The messenger's is
// always taken first. Neither is held while plugin code runs.
#ifndef DEVKIT_FLUTTER_ENGINE_ENGINE_H_
#define DEVKIT_FLUTTER_ENGINE_ENGINE_H_

#include <flutter_messenger.h>
#include <flutter_plugin_registrar.h>
#include <flutter_texture_registrar.h>
#include <flutter_windows.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine_driver.h"
#include "messenger.h"

// Messages that plugins sent, in this process, to a messenger whose registrar had been destroyed
// (dropped, as the engine drops them). Any thread.
void RecordSendAfterShutdown();
size_t SendsAfterShutdown();

// The registrar of an engine; it lives as long as the engine.
struct FlutterDesktopPluginRegistrar {
  EngineDriverEngine* engine = nullptr;
};

// The texture registrar of an engine; it registers nothing.
struct FlutterDesktopTextureRegistrar {
  EngineDriverEngine* engine = nullptr;
};

// The handle for answering one delivered message.
struct _FlutterPlatformMessageResponseHandle {
  int64_t message_id = 0;
};

struct EngineDriverEngine {
 public:
  // Makes the engine on the calling thread, its platform thread.
  EngineDriverEngine();
  ~EngineDriverEngine();

  EngineDriverEngine(const EngineDriverEngine&) = delete;
  EngineDriverEngine& operator=(const EngineDriverEngine&) = delete;

  FlutterDesktopPluginRegistrar* registrar() { return &registrar_; }
  bool registrar_destroyed() const { return registrar_destroyed_; }
  FlutterDesktopMessenger* messenger() { return messenger_; }
  FlutterDesktopTextureRegistrar* texture_registrar() { return &texture_registrar_; }

  // What EngineDriverCreate's CoInitializeEx answered, for EngineDriverDestroy to balance.
  HRESULT com_initialization() const { return com_initialization_; }
  void set_com_initialization(HRESULT result) { com_initialization_ = result; }

  // The messenger's side, called with the messenger's mutex held while it is available. Any
  // thread.
  void RecordSent(const char* channel, const uint8_t* message, size_t message_size);
  void QueueEmptyReply(FlutterDesktopBinaryReply reply, void* user_data);
  void Respond(const FlutterDesktopMessageResponseHandle* handle,
               const uint8_t* data,
               size_t data_length);
  void SetCallback(const char* channel, FlutterDesktopMessageCallback callback, void* user_data);

  // The registrar's side. Platform thread.
  void AddDestructionHandler(FlutterDesktopOnPluginRegistrarDestroyed callback);
  void AddWindowProcDelegate(FlutterDesktopWindowProcCallback delegate, void* user_data);
  void RemoveWindowProcDelegate(FlutterDesktopWindowProcCallback delegate);

  // The driver's side. Platform thread, except the sent-message accessors.
  // Delivers a message at once: the channel's handler runs inside this call.
  int64_t Deliver(const char* channel, const uint8_t* message, size_t message_size);
  // Posts a message to the engine's window, as the engine's task runner does: the handler runs
  // when the platform thread's message loop dispatches it. -1 when nothing can be delivered.
  int64_t Post(const char* channel, const uint8_t* message, size_t message_size);
  // Posts a message, then pumps the platform thread's messages until its handler has returned,
  // its reply has come or the registrar is gone (or a WM_QUIT ends the pumping).
  int64_t Send(const char* channel, const uint8_t* message, size_t message_size);
  // Posts WM_CLOSE to the engine's window; its WM_DESTROY shuts the registrar down and posts
  // WM_QUIT, as a runner's window does.
  bool PostClose();
  bool GetReply(int64_t id, const uint8_t** reply, size_t* reply_size);
  uint64_t ReplySequence(int64_t id);
  uint64_t SentSequence(size_t index);
  bool ReleaseReply(int64_t id);
  size_t SentCount();
  bool GetSent(size_t index,
               const char** channel,
               const uint8_t** message,
               size_t* message_size,
               DWORD* thread_id);
  void ClearSent();
  void DestroyRegistrar();

 private:
  struct ChannelCallback {
    FlutterDesktopMessageCallback callback;
    void* user_data;
  };
  struct SentMessage {
    std::string channel;
    std::vector<uint8_t> bytes;
    DWORD thread_id;
    uint64_t sequence;
  };
  struct Reply {
    bool answered = false;
    // Whether the handler it was delivered to has returned (or it could not be delivered).
    bool handled = false;
    // Where the reply came among everything that came from the plugins (replies and sent
    // messages), counted from 1.
    uint64_t sequence = 0;
    std::vector<uint8_t> bytes;
  };
  // A message posted to the engine's window and not yet delivered.
  struct PostedMessage {
    std::string channel;
    std::vector<uint8_t> bytes;
  };
  struct PendingReply {
    FlutterDesktopBinaryReply reply;
    void* user_data;
  };
  struct WindowProcDelegate {
    FlutterDesktopWindowProcCallback delegate;
    void* user_data;
  };

  // Answers, on the platform thread, the messages sent with a reply expected.
  void DeliverPendingReplies();
  // Delivers the message with `id` (already numbered) to the channel's handler.
  void DeliverNumbered(int64_t id, const char* channel, const uint8_t* message,
                       size_t message_size);
  // The window's posted delivery of the message with `id`.
  void DeliverPosted(int64_t id);
  // Whether the message with `id` is done with for a sender: handled, answered or let go.
  bool SendDone(int64_t id);
  // WM_DESTROY of the engine's window: the registrar goes, and the thread's loop is told to end.
  void WindowDestroyed();

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  FlutterDesktopPluginRegistrar registrar_;
  FlutterDesktopTextureRegistrar texture_registrar_;
  FlutterDesktopMessenger* messenger_;
  HRESULT com_initialization_ = E_FAIL;
  bool registrar_destroyed_ = false;
  bool destroying_registrar_ = false;

  // A message-only window of the platform thread, through which messages from the app's side and
  // the replies that plugins expect are delivered. Null once destroyed (EngineDriverPostClose).
  HWND window_ = nullptr;
  // Messages posted to the window, by id. Platform thread only.
  std::map<int64_t, PostedMessage> posted_;

  std::mutex mutex_;
  std::map<std::string, ChannelCallback> callbacks_;
  std::vector<FlutterDesktopOnPluginRegistrarDestroyed> destruction_handlers_;
  std::vector<WindowProcDelegate> window_proc_delegates_;
  int64_t next_message_id_ = 1;
  // What came from the plugins so far: replies and sent messages, in one count.
  uint64_t arrivals_ = 0;
  std::map<int64_t, Reply> replies_;
  std::map<const FlutterDesktopMessageResponseHandle*,
           std::unique_ptr<FlutterDesktopMessageResponseHandle>>
      open_handles_;
  std::vector<std::unique_ptr<SentMessage>> sent_;
  std::vector<PendingReply> pending_replies_;
};

#endif  // DEVKIT_FLUTTER_ENGINE_ENGINE_H_
