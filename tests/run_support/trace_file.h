// TraceFile: while it exists, the process's standard output and standard error (descriptors 1 and
// 2 of the C runtime, which every module shares, the plugin DLL included) are appended to one file
// in the build tree, so the plugin's trace lines cost a file write each (never a write to /dev/null,
// which costs ~0.7 ms under Wine). The test reads what was written since it last looked, empties the
// file now and then so that a long run keeps it small, and writes its own lines to the console it
// had before.
//
// GoogleTest's own output also goes to the file while it exists: a test collects its failures and
// reports them once the TraceFile is gone.
#ifndef TORVANE_TESTS_RUN_SUPPORT_TRACE_FILE_H_
#define TORVANE_TESTS_RUN_SUPPORT_TRACE_FILE_H_

#include <windows.h>

#include <string>

#include "devkit_support/stream_redirect.h"

namespace run_support {

class TraceFile {
 public:
  // Makes `path`, with the process's id put before its extension, anew (relative to the working
  // directory, the build's bin folder) and points descriptors 1 and 2 at it.
  explicit TraceFile(const std::wstring& path);
  // Points the descriptors back at what they were and deletes the file.
  ~TraceFile();

  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // What the process wrote since the last call.
  std::string TakeNew();
  // Empties the file; what was not taken yet is dropped.
  void Empty();

  // The console's standard output, as it was before: for the test's own lines, and for a crash
  // report.
  HANDLE console() const { return console_; }

 private:
  std::wstring path_;
  devkit_support::StreamRedirect out_{devkit_support::StandardStream::kOutput};
  devkit_support::StreamRedirect err_{devkit_support::StandardStream::kError};
  HANDLE console_ = INVALID_HANDLE_VALUE;
  HANDLE reader_ = INVALID_HANDLE_VALUE;
};

// Writes `line` and a line end to `console` (a TraceFile's, or the standard output when there is
// none), at once.
void WriteConsoleLine(HANDLE console, const std::string& line);

}  // namespace run_support

#endif  // TORVANE_TESTS_RUN_SUPPORT_TRACE_FILE_H_
