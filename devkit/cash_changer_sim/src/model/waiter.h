// Waiter: how a member call waits inside the device for something another instance does (a
// ClaimDevice for the holder's release). The device registers the waiter, lets go of its lock,
// and calls Wait; whatever ends the wait (a release) calls Wake, from any thread, with the device
// locked. The caller chooses the waiter: BlockingWaiter blocks its thread; the COM layer's
// pumping waiter dispatches the thread's messages meanwhile, as COM's modal loop does.
#ifndef DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_WAITER_H_
#define DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_WAITER_H_

#include <condition_variable>
#include <mutex>

namespace cash_changer_sim {

class Waiter {
 public:
  enum class End {
    kWoken,     // Wake was called (before the wait, or during it)
    kTimedOut,  // the time was up
    kQuit,      // the thread was told to quit (a WM_QUIT taken while pumping): the wait ends early
  };
  // No limit for Wait.
  static constexpr long kForever = -1;

  // Waits for at most `milliseconds` (kForever: no limit) until woken. A Wake that came before
  // the wait counts, once.
  virtual End Wait(long milliseconds) = 0;
  // Any thread, with the device locked: it must neither block nor call into the device.
  virtual void Wake() = 0;

 protected:
  ~Waiter() = default;
};

// Blocks the calling thread, pumping nothing.
class BlockingWaiter final : public Waiter {
 public:
  End Wait(long milliseconds) override;
  void Wake() override;

 private:
  std::mutex mutex_;
  std::condition_variable woken_;
  bool wake_ = false;
};

}  // namespace cash_changer_sim

#endif  // DEVKIT_CASH_CHANGER_SIM_SRC_MODEL_WAITER_H_
