// Redirecting a standard stream with the C runtime's _dup/_dup2 (and SetStdHandle).
#include "devkit_support/stream_redirect.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <iostream>

namespace devkit_support {

// Moves descriptor 1 or 2 to another file and back: Keep duplicates the original, PointAt replaces
// the descriptor, Restore undoes that. Both moves flush first, so that buffered text reaches the
// file it was written for. Keep has to come before PointAt, since Restore does nothing without a
// duplicate.
void FlushStandardStreams() {
  std::cout.flush();
  std::cerr.flush();
  // The C streams come second, because std::cout and std::cerr by default pass their text on to
  // them.
  std::fflush(stdout);
  std::fflush(stderr);
}

DWORD StreamRedirect::Win32HandleId() const {
  return stream_ == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
}

bool StreamRedirect::Keep() {
  // A repeated call keeps the first duplicate; a new one made after PointAt would be of the
  // target.
  if (original_ >= 0) return true;
  original_ = ::_dup(static_cast<int>(stream_));
  return original_ >= 0;
}

bool StreamRedirect::PointAt(int target, Options options) {
  const int descriptor = static_cast<int>(stream_);
  FlushStandardStreams();
  // The Windows _dup2 returns 0 on success, not the new descriptor as POSIX dup2 does.
  if (::_dup2(target, descriptor) != 0) return false;
  if (options.binary) ::_setmode(descriptor, _O_BINARY);
  if (options.win32_handle) {
    ::SetStdHandle(Win32HandleId(), reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)));
    moved_handle_ = true;
  }
  return true;
}

void StreamRedirect::Restore() {
  if (original_ < 0) return;
  const int descriptor = static_cast<int>(stream_);
  FlushStandardStreams();
  ::_dup2(original_, descriptor);
  ::_close(original_);
  // Makes a later Restore, such as the destructor's, do nothing.
  original_ = -1;
  if (moved_handle_) {
    ::SetStdHandle(Win32HandleId(), reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor)));
  }
  moved_handle_ = false;
}

int StreamRedirect::TakeOriginal() {
  const int original = original_;
  original_ = -1;
  moved_handle_ = false;
  return original;
}

}  // namespace devkit_support
