// Pointing standard output at standard error, keeping a duplicate of the original.
#include "stdout_redirect.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace torvane_cli {

int KeepStdoutForSession(std::string* error) {
  std::fflush(stdout);
  int kept = ::_dup(1);
  if (kept < 0) {
    *error = "there is no standard output to write the session to";
    return -1;
  }
  ::_setmode(kept, _O_BINARY);
  // A console shows the UTF-8 that the session and the plugin write.
  HANDLE out = reinterpret_cast<HANDLE>(::_get_osfhandle(kept));
  DWORD mode = 0;
  if (out != INVALID_HANDLE_VALUE && ::GetConsoleMode(out, &mode)) {
    ::SetConsoleOutputCP(CP_UTF8);
  }
  if (::_dup2(2, 1) != 0) {
    // No standard error either: the trace lines go nowhere rather than into the session.
    int nowhere = ::_open("NUL", _O_WRONLY | _O_BINARY);
    if (nowhere >= 0) {
      ::_dup2(nowhere, 1);
      ::_close(nowhere);
    }
  }
  // Trace lines end in "\n" on both streams, as the session's own lines do.
  ::_setmode(1, _O_BINARY);
  ::_setmode(2, _O_BINARY);
  ::SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(::_get_osfhandle(1)));
  return kept;
}

}  // namespace torvane_cli
