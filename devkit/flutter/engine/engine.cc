// The engine: message delivery, replies, sent-message records and registrar shutdown.

#include "engine.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// Plays the app's side of a plugin's channels through a hidden window on the platform thread. A
// message goes from Post through the thread's queue to WindowProc, DeliverPosted and
// DeliverNumbered, which runs the plugin's callback; the answer comes back through Respond into
// `replies_`, where GetReply finds it. What plugins send is recorded by RecordSent, and its empty
// replies go out through the same window. `mutex_` guards the shared tables and is released before
// plugin code runs, since that code calls back in. DestroyRegistrar ends delivery, but recorded
// replies and sent messages remain readable.
std::atomic<size_t> sends_after_shutdown{0};

// Posted to an engine's window when replies are waiting.
constexpr UINT kDeliverRepliesMessage = WM_APP + 0x2a;
// Posted to an engine's window for each message from the app's side; LPARAM is its id.
constexpr UINT kDeliverMessage = WM_APP + 0x2b;

constexpr wchar_t kWindowClassName[] = L"DevkitFlutterEngineWindow";

// Finds the module that contains this function by its own address, so the window class belongs to
// this library and not to the executable. The reference count is left unchanged, so there is
// nothing to free.
HINSTANCE EngineModule() {
  HMODULE module = nullptr;
  ::GetModuleHandleExW(
      GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
      reinterpret_cast<LPCWSTR>(&EngineModule), &module);
  return module;
}

}  // namespace

// The count belongs to the process, not to an engine, so no engine's `mutex_` could guard it; it
// is atomic instead.
void RecordSendAfterShutdown() { ++sends_after_shutdown; }

size_t SendsAfterShutdown() { return sends_after_shutdown; }

EngineDriverEngine::EngineDriverEngine() : messenger_(new FlutterDesktopMessenger) {
  registrar_.engine = this;
  texture_registrar_.engine = this;
  messenger_->engine = this;

  // A static local, so the class is registered once per process, however many engines are made. If
  // that fails, the engine has no window and Post delivers directly.
  static const ATOM window_class = [] {
    WNDCLASSEXW window_class_info = {};
    window_class_info.cbSize = sizeof(window_class_info);
    window_class_info.lpfnWndProc = &EngineDriverEngine::WindowProc;
    window_class_info.hInstance = EngineModule();
    window_class_info.lpszClassName = kWindowClassName;
    return ::RegisterClassExW(&window_class_info);
  }();
  if (window_class != 0) {
    // A message-only window: never shown, but it has a queue on the creating thread, which is what
    // makes that thread the one that runs deliveries.
    window_ = ::CreateWindowExW(0, kWindowClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                EngineModule(), nullptr);
  }
  // Messages that arrive during CreateWindowExW find no engine in the user data yet, and
  // WindowProc copes with null.
  if (window_) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

EngineDriverEngine::~EngineDriverEngine() {
  // Comes first because the destruction handlers still need the messenger and the window. Does
  // nothing when a closed window has already shut the registrar down.
  DestroyRegistrar();
  // The user data is cleared before the window is destroyed, so WM_DESTROY finds no engine and
  // posts no WM_QUIT.
  if (window_) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  ReleaseMessengerReference(messenger_);
}

void EngineDriverEngine::RecordSent(const char* channel,
                                    const uint8_t* message,
                                    size_t message_size) {
  // Each record has its own allocation, so the pointers that GetSent hands out survive growth of
  // `sent_`.
  auto sent = std::make_unique<SentMessage>();
  sent->channel = channel;
  if (message && message_size > 0) {
    sent->bytes.assign(message, message + message_size);
  }
  sent->thread_id = ::GetCurrentThreadId();
  std::lock_guard<std::mutex> lock(mutex_);
  // Numbered and appended under one lock, so the order of `sent_` matches the sequence. Respond
  // uses the same counter: an event sent before a reply may get 1 and the reply 2.
  sent->sequence = ++arrivals_;
  sent_.push_back(std::move(sent));
}

void EngineDriverEngine::QueueEmptyReply(FlutterDesktopBinaryReply reply, void* user_data) {
  bool was_empty;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the first reply to enter an empty queue posts a window message, as one dispatch drains
    // the whole queue. Three sends before a pump cause one message and three replies.
    was_empty = pending_replies_.empty();
    pending_replies_.push_back(PendingReply{reply, user_data});
  }
  if (was_empty && window_) {
    ::PostMessageW(window_, kDeliverRepliesMessage, 0, 0);
  }
}

void EngineDriverEngine::Respond(const FlutterDesktopMessageResponseHandle* handle,
                                 const uint8_t* data,
                                 size_t data_length) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The handle serves only as a lookup key until it is found here, so a second answer with a
  // handle already erased is ignored without reading through it.
  auto open = open_handles_.find(handle);
  if (open == open_handles_.end()) {
    // Already answered, or not one of ours: nothing to do.
    return;
  }
  // The id is read before the erase, which frees the handle.
  auto record = replies_.find(open->second->message_id);
  open_handles_.erase(open);
  if (record == replies_.end()) {
    // The driver let this message's reply go before it came: nothing is kept.
    return;
  }
  Reply& reply = record->second;
  reply.answered = true;
  reply.sequence = ++arrivals_;
  // An empty answer leaves `bytes` empty but still counts as answered, so GetReply gives true with
  // size 0.
  if (data && data_length > 0) {
    reply.bytes.assign(data, data + data_length);
  }
}

void EngineDriverEngine::SetCallback(const char* channel,
                                     FlutterDesktopMessageCallback callback,
                                     void* user_data) {
  std::lock_guard<std::mutex> lock(mutex_);
  // A channel has one callback: a new one replaces the old, and null removes it.
  if (callback) {
    callbacks_[channel] = ChannelCallback{callback, user_data};
  } else {
    callbacks_.erase(channel);
  }
}

void EngineDriverEngine::AddDestructionHandler(FlutterDesktopOnPluginRegistrarDestroyed callback) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!callback || destroying_registrar_) {
    return;
  }
  // A callback registered twice is kept once, so it runs once at shutdown.
  if (std::find(destruction_handlers_.begin(), destruction_handlers_.end(), callback) ==
      destruction_handlers_.end()) {
    destruction_handlers_.push_back(callback);
  }
}

void EngineDriverEngine::AddWindowProcDelegate(FlutterDesktopWindowProcCallback delegate,
                                               void* user_data) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!delegate || destroying_registrar_) {
    return;
  }
  for (auto& entry : window_proc_delegates_) {
    // One entry per delegate function: adding it again updates its user data and keeps its place
    // in the order.
    if (entry.delegate == delegate) {
      entry.user_data = user_data;
      return;
    }
  }
  window_proc_delegates_.push_back(WindowProcDelegate{delegate, user_data});
}

void EngineDriverEngine::RemoveWindowProcDelegate(FlutterDesktopWindowProcCallback delegate) {
  std::lock_guard<std::mutex> lock(mutex_);
  window_proc_delegates_.erase(
      std::remove_if(window_proc_delegates_.begin(), window_proc_delegates_.end(),
                     [delegate](const WindowProcDelegate& entry) {
                       return entry.delegate == delegate;
                     }),
      window_proc_delegates_.end());
}

int64_t EngineDriverEngine::Deliver(const char* channel,
                                    const uint8_t* message,
                                    size_t message_size) {
  if (registrar_destroyed_ || !channel) {
    return -1;
  }
  int64_t id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = next_message_id_++;
    // Creates the unanswered record before the handler can run; without it, Respond would drop the
    // answer as released.
    replies_[id];
  }
  DeliverNumbered(id, channel, message, message_size);
  return id;
}

int64_t EngineDriverEngine::Post(const char* channel,
                                 const uint8_t* message,
                                 size_t message_size) {
  if (registrar_destroyed_ || !channel) {
    return -1;
  }
  if (!window_) {
    // Without its window the engine can only deliver at once.
    return Deliver(channel, message, message_size);
  }
  int64_t id;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    id = next_message_id_++;
    replies_[id];
  }
  // Channel and bytes are copied because the caller's buffers may be gone by the time the loop
  // dispatches the message.
  PostedMessage& posted = posted_[id];
  posted.channel = channel;
  if (message && message_size > 0) {
    posted.bytes.assign(message, message + message_size);
  }
  if (!::PostMessageW(window_, kDeliverMessage, 0, static_cast<LPARAM>(id))) {
    // The thread's message queue is full: deliver it now rather than lose it.
    PostedMessage now = std::move(posted);
    // The entry is moved out and erased before the handler runs, as the handler may post more
    // messages or clear `posted_`.
    posted_.erase(id);
    DeliverNumbered(id, now.channel.c_str(), now.bytes.empty() ? nullptr : now.bytes.data(),
                    now.bytes.size());
  }
  return id;
}

int64_t EngineDriverEngine::Send(const char* channel,
                                 const uint8_t* message,
                                 size_t message_size) {
  const int64_t id = Post(channel, message, message_size);
  if (id < 0) {
    return id;
  }
  // The platform thread's loop, until this message is done with: whatever was posted before it
  // is dispatched first, as in an app.
  while (!registrar_destroyed_ && !SendDone(id)) {
    MSG dispatched;
    // The queue is emptied before the thread sleeps. The endless wait relies on the message being
    // in this thread's own queue: dispatching it sets `handled`, even if the plugin answers much
    // later.
    if (::PeekMessageW(&dispatched, nullptr, 0, 0, PM_REMOVE)) {
      if (dispatched.message == WM_QUIT) {
        break;
      }
      ::TranslateMessage(&dispatched);
      ::DispatchMessageW(&dispatched);
      continue;
    }
    ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return id;
}

bool EngineDriverEngine::SendDone(int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = replies_.find(id);
  // A missing record counts as done; otherwise releasing the reply during the pump would leave
  // Send waiting for good.
  return found == replies_.end() || found->second.answered || found->second.handled;
}

bool EngineDriverEngine::PostClose() {
  return window_ && ::PostMessageW(window_, WM_CLOSE, 0, 0);
}

void EngineDriverEngine::DeliverPosted(int64_t id) {
  auto found = posted_.find(id);
  if (found == posted_.end()) {
    return;
  }
  // Taken out of `posted_` first: the handler may pump, post or shut the registrar down, which
  // clears the map, while it still reads this channel and these bytes.
  PostedMessage posted = std::move(found->second);
  posted_.erase(found);
  if (registrar_destroyed_) {
    return;
  }
  DeliverNumbered(id, posted.channel.c_str(),
                  posted.bytes.empty() ? nullptr : posted.bytes.data(), posted.bytes.size());
}

void EngineDriverEngine::DeliverNumbered(int64_t id,
                                         const char* channel,
                                         const uint8_t* message,
                                         size_t message_size) {
  ChannelCallback target = {nullptr, nullptr};
  FlutterDesktopMessageResponseHandle* handle = nullptr;
  {
    // The lock covers only the lookup and the new handle. The callback runs without it, because an
    // answer given inside the callback enters Respond, which locks the same non-recursive mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = callbacks_.find(channel);
    if (found == callbacks_.end()) {
      // No one listens on this channel: it gets an empty reply.
      auto record = replies_.find(id);
      if (record != replies_.end()) {
        // This empty reply comes from the engine and not from a plugin, so `arrivals_` does not
        // advance.
        record->second.answered = true;
        record->second.handled = true;
      }
      return;
    }
    target = found->second;
    auto owned = std::make_unique<FlutterDesktopMessageResponseHandle>();
    owned->message_id = id;
    handle = owned.get();
    // The map owns the handle until Respond erases it; one that is never answered stays until the
    // engine goes.
    open_handles_.emplace(handle, std::move(owned));
  }
  // Lives on the stack, and the message bytes may be freed once delivery ends, so a handler must
  // copy what it wants to keep.
  FlutterDesktopMessage delivered = {};
  delivered.struct_size = sizeof(delivered);
  delivered.channel = channel;
  delivered.message = message;
  delivered.message_size = message_size;
  delivered.response_handle = handle;
  target.callback(messenger_, &delivered, target.user_data);
  // The engine outlives its registrar, so this is safe even when the handler closed the window.
  std::lock_guard<std::mutex> lock(mutex_);
  // Looked up afresh, since the record may have been released during the callback. `handled` is
  // separate from `answered`: a plugin that holds its result leaves true and false, so Send
  // returns while GetReply still says no.
  auto record = replies_.find(id);
  if (record != replies_.end()) {
    record->second.handled = true;
  }
}

bool EngineDriverEngine::GetReply(int64_t id, const uint8_t** reply, size_t* reply_size) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = replies_.find(id);
  if (found == replies_.end() || !found->second.answered) {
    return false;
  }
  // The pointer remains usable after the lock is released, because a message is answered at most
  // once and its bytes are not rewritten.
  const std::vector<uint8_t>& bytes = found->second.bytes;
  if (reply) {
    *reply = bytes.empty() ? nullptr : bytes.data();
  }
  if (reply_size) {
    *reply_size = bytes.size();
  }
  return true;
}

uint64_t EngineDriverEngine::ReplySequence(int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = replies_.find(id);
  return found == replies_.end() ? 0 : found->second.sequence;
}

uint64_t EngineDriverEngine::SentSequence(size_t index) {
  std::lock_guard<std::mutex> lock(mutex_);
  return index < sent_.size() ? sent_[index]->sequence : 0;
}

bool EngineDriverEngine::ReleaseReply(int64_t id) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Also works before the answer has come: Respond then finds no record and keeps nothing. A
  // second release of the same id gives false.
  return replies_.erase(id) > 0;
}

size_t EngineDriverEngine::SentCount() {
  std::lock_guard<std::mutex> lock(mutex_);
  return sent_.size();
}

bool EngineDriverEngine::GetSent(size_t index,
                                 const char** channel,
                                 const uint8_t** message,
                                 size_t* message_size,
                                 DWORD* thread_id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (index >= sent_.size()) {
    return false;
  }
  const SentMessage& sent = *sent_[index];
  if (channel) {
    *channel = sent.channel.c_str();
  }
  if (message) {
    *message = sent.bytes.empty() ? nullptr : sent.bytes.data();
  }
  if (message_size) {
    *message_size = sent.bytes.size();
  }
  if (thread_id) {
    *thread_id = sent.thread_id;
  }
  return true;
}

void EngineDriverEngine::ClearSent() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Frees the records, so pointers from GetSent end here. `arrivals_` is not reset: after three
  // arrivals and a clear, the next one is still number 4.
  sent_.clear();
}

void EngineDriverEngine::DestroyRegistrar() {
  // The first flag stops later calls; the second stops a destruction handler that pumps messages
  // and so closes the window from starting the shutdown again.
  if (registrar_destroyed_ || destroying_registrar_) {
    return;
  }
  std::vector<FlutterDesktopOnPluginRegistrarDestroyed> handlers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    destroying_registrar_ = true;
    // The list is swapped out so that the handlers run without `mutex_`, which they need for calls
    // such as SetCallback.
    handlers.swap(destruction_handlers_);
  }
  // The plugins go while the messenger still works.
  for (FlutterDesktopOnPluginRegistrarDestroyed handler : handlers) {
    handler(&registrar_);
  }
  {
    // The messenger's own mutex is taken, so a thread that holds it while using the engine
    // finishes before the pointer goes null.
    std::lock_guard<std::recursive_mutex> messenger_lock(messenger_->mutex);
    messenger_->engine = nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The handlers' owners are gone; so is anyone waiting for a reply.
    callbacks_.clear();
    window_proc_delegates_.clear();
    pending_replies_.clear();
  }
  // What was posted and not delivered is never delivered.
  posted_.clear();
  // Set last, so messages are still accepted while the destruction handlers run. `replies_` and
  // `sent_` are left alone, for reading after shutdown.
  registrar_destroyed_ = true;
}

void EngineDriverEngine::WindowDestroyed() {
  // Cleared first because Windows is already destroying the window: the destructor must not
  // destroy it again, and PostClose answers false from here on.
  window_ = nullptr;
  DestroyRegistrar();
  ::PostQuitMessage(0);
}

void EngineDriverEngine::DeliverPendingReplies() {
  std::vector<PendingReply> replies;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Callbacks run on the swapped-out batch without the lock. One that sends again finds the
    // queue empty and posts a new window message, so its reply waits for a later dispatch.
    replies.swap(pending_replies_);
  }
  for (const PendingReply& pending : replies) {
    // The app's side has no handlers: every reply is empty.
    pending.reply(nullptr, 0, pending.user_data);
  }
}

LRESULT CALLBACK EngineDriverEngine::WindowProc(HWND window,
                                                UINT message,
                                                WPARAM wparam,
                                                LPARAM lparam) {
  // Null while the window is being created and after it has been detached, so each case checks it.
  auto* engine = reinterpret_cast<EngineDriverEngine*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kDeliverRepliesMessage:
      if (engine) {
        engine->DeliverPendingReplies();
      }
      return 0;
    case kDeliverMessage:
      if (engine) {
        engine->DeliverPosted(static_cast<int64_t>(lparam));
      }
      return 0;
    case WM_DESTROY:
      // A runner's window closing (WM_CLOSE, then DestroyWindow): the engine shuts its registrar
      // down from inside whatever loop dispatched it. Not when the engine itself destroys it.
      if (engine) {
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        engine->WindowDestroyed();
      }
      return 0;
    default:
      // WM_CLOSE ends up here too: the default handling calls DestroyWindow, which brings
      // WM_DESTROY back to the case above.
      return ::DefWindowProcW(window, message, wparam, lparam);
  }
}
