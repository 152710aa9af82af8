// MessageWindow: a message-only window of the thread that creates it, through which work is
// handed to that thread's message loop. Another thread (or this one, for later) posts a numbered
// message; the window's procedure hands each one to the owner's handler when the thread's loop
// dispatches it. The window class is registered with the plugin DLL's own instance on first use
// and unregistered when the DLL unloads.
#ifndef TORVANE_WINDOWS_SRC_CALLS_MESSAGE_WINDOW_H_
#define TORVANE_WINDOWS_SRC_CALLS_MESSAGE_WINDOW_H_

#include <windows.h>

#include <functional>

namespace torvane {

class MessageWindow {
 public:
  // Called on the window's thread with each posted message's number (WM_APP + n).
  using Handler = std::function<void(UINT message)>;

  // Creates the window on the calling thread; a failure is traced ("<name> CreateWindowExW failed:
  // <error>"), and the window is then absent.
  MessageWindow(const char* name, Handler handler);
  // On the window's thread: destroys the window; what was posted and not yet dispatched is lost.
  // May run inside the handler of one of its own messages.
  ~MessageWindow();

  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  bool exists() const { return window_ != nullptr; }
  DWORD thread() const { return thread_; }

  // From any thread: posts `message` to the window. False when it could not be posted (traced:
  // "<name> PostMessageW failed: <error>").
  bool Post(UINT message);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  const char* name_;
  Handler handler_;
  HWND window_ = nullptr;
  DWORD thread_;
};

}  // namespace torvane

#endif  // TORVANE_WINDOWS_SRC_CALLS_MESSAGE_WINDOW_H_
