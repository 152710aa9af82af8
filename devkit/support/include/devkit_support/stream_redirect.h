// Pointing one of the process's standard streams elsewhere: the C runtime's descriptor 1 or 2,
// which every module of the process writes through (a plugin DLL included), and, where asked, the
// Win32 standard handle, for a runtime that reads it later. The original is kept as a duplicate
// descriptor, to write to or to point the stream back at.
#ifndef DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_STREAM_REDIRECT_H_
#define DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_STREAM_REDIRECT_H_

#include <windows.h>

namespace devkit_support {

enum class StandardStream { kOutput = 1, kError = 2 };

// Flushes std::cout, std::cerr, stdout and stderr.
void FlushStandardStreams();

// One stream's redirection. Keep() and PointAt() are separate steps, so that a caller decides what
// a missing original means; the destructor calls Restore().
class StreamRedirect {
 public:
  struct Options {
    // The stream's descriptor in binary mode afterwards (lines end in "\n", never "\r\n").
    bool binary = false;
    // The Win32 standard handle pointed at the same file. (Some C runtimes do it themselves for
    // descriptors 0 to 2; not all do.)
    bool win32_handle = false;
  };

  explicit StreamRedirect(StandardStream stream) : stream_(stream) {}
  ~StreamRedirect() { Restore(); }
  StreamRedirect(const StreamRedirect&) = delete;
  StreamRedirect& operator=(const StreamRedirect&) = delete;

  // Keeps a duplicate of the stream's descriptor as it is now. False when the stream has none
  // (the process was started without it); original() is then -1.
  bool Keep();

  // Flushes the standard streams and points the stream's descriptor at `target`, an open C
  // runtime descriptor that stays the caller's. False, with nothing changed, when it cannot.
  bool PointAt(int target, Options options);

  // Flushes, points the stream back at the kept original and closes the duplicate; the Win32
  // handle too (at the descriptor's new handle: the one it had is closed by the redirection),
  // when PointAt moved it. Nothing happens when nothing is kept.
  void Restore();

  // Hands the kept duplicate over to the caller, who owns it from now on: the stream is never
  // pointed back. -1 when nothing is kept.
  int TakeOriginal();

  // The kept duplicate (-1 when none), still owned by this object.
  int original() const { return original_; }

 private:
  DWORD Win32HandleId() const;

  StandardStream stream_;
  int original_ = -1;
  bool moved_handle_ = false;
};

}  // namespace devkit_support

#endif  // DEVKIT_SUPPORT_INCLUDE_DEVKIT_SUPPORT_STREAM_REDIRECT_H_
