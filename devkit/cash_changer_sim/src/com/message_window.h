// MessageWindow: a message-only window of the DLL, made on the calling thread, whose posted
// wake-ups run its owner's OnWindowWake there. The window holds its owner alive until it is
// destroyed. Only the window's own thread may destroy it, so Destroy from another thread posts it a
// message that does. Each window's class is registered with the DLL's own HINSTANCE while any
// window of it exists, and unregistered with the last, so that the DLL can be unloaded and loaded
// again.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_COM_MESSAGE_WINDOW_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_COM_MESSAGE_WINDOW_H_

#include <windows.h>

#include <memory>
#include <utility>

namespace cash_changer_sim {

class MessageWindowOwner {
 public:
  // On the window's thread, once per wake-up posted.
  virtual void OnWindowWake() = 0;

 protected:
  ~MessageWindowOwner() = default;
};

class MessageWindow {
 public:
  MessageWindow() = default;
  // Moving hands the window over; the moved-from one has none.
  MessageWindow(MessageWindow&& other) noexcept { *this = std::move(other); }
  MessageWindow& operator=(MessageWindow&& other) noexcept {
    class_name_ = other.class_name_;
    window_ = std::exchange(other.window_, nullptr);
    thread_ = other.thread_;
    return *this;
  }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;

  // Makes the window, of the class `class_name` (one of the DLL's constants, kept for its whole
  // life), on the calling thread; false, with nothing left behind, when that fails.
  bool Make(const wchar_t* class_name, std::shared_ptr<MessageWindowOwner> owner);

  // Posts one wake-up; false when it cannot be posted (the window is gone).
  bool PostWake() const;

  // Destroys the window, or has its thread destroy it; afterwards there is none.
  void Destroy();

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

  const wchar_t* class_name_ = nullptr;
  HWND window_ = nullptr;
  DWORD thread_ = 0;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_COM_MESSAGE_WINDOW_H_
