// Pointing standard output at standard error, keeping a duplicate of the original.
#include "stdout_redirect.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "devkit_support/stream_redirect.h"

namespace torvane_cli {

int KeepStdoutForSession(std::string* error) {
  devkit_support::StreamRedirect out(devkit_support::StandardStream::kOutput);
  if (!out.Keep()) {
    *error = "there is no standard output to write the session to";
    return -1;
  }
  // The session owns the original from here on; standard output is never pointed back.
  const int kept = out.TakeOriginal();
  ::_setmode(kept, _O_BINARY);
  // A console shows the UTF-8 that the session and the plugin write.
  HANDLE original = reinterpret_cast<HANDLE>(::_get_osfhandle(kept));
  DWORD mode = 0;
  if (original != INVALID_HANDLE_VALUE && ::GetConsoleMode(original, &mode)) {
    ::SetConsoleOutputCP(CP_UTF8);
  }
  // Trace lines end in "\n" on both streams, as the session's own lines do.
  const devkit_support::StreamRedirect::Options options{/*binary=*/true, /*win32_handle=*/true};
  if (!out.PointAt(2, options)) {
    // No standard error either: the trace lines go nowhere rather than into the session.
    const int nowhere = ::_open("NUL", _O_WRONLY | _O_BINARY);
    if (nowhere >= 0) {
      out.PointAt(nowhere, options);
      ::_close(nowhere);
    }
  }
  ::_setmode(2, _O_BINARY);
  return kept;
}

}  // namespace torvane_cli
