// TraceFile: while it exists, the process's standard output and standard error (descriptors 1 and
// 2 of the C runtime, which every module shares, the plugin DLL included) go to one file, so that
// the plugin's trace lines cost a file write each, as in an app whose output goes to a file (never
// a write to /dev/null, which costs ~0.7 ms under Wine). What was written is read back: all of it
// since the last look (TakeNew), or the lines since a size noted before a call (LinesSince). The
// file is emptied now and then, so that a long run keeps it small. The original standard output
// and error are kept, for the program's own lines.
//
// Two kinds:
// - kTemporary, a test run's: the file's name gets the process's id before its extension (the same
//   program run twice at once, in two code pages say, writes two files); the descriptors append
//   to it; GoogleTest's own output goes there too while it exists, so a test collects its failures
//   and reports them once the object is gone, which points the descriptors back at what they were
//   and deletes the file. A process started without a standard output runs all the same.
// - kKept, a benchmark's: the file is named as given and kept for reading afterwards; the Win32
//   standard handles are pointed at it too, in binary mode, and stay there until the process ends
//   (the plugin may still write while the process ends, which must not reach the program's own
//   output); the originals carry the program's report and progress lines (WriteText: the bytes as
//   given, "\n" staying "\n"). The process must have a standard output.
#ifndef DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_TRACE_FILE_H_
#define DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_TRACE_FILE_H_

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "devkit_support/stream_redirect.h"

namespace devkit_runner {

class TraceFile {
 public:
  enum class Kind { kTemporary, kKept };

  // Makes `path` anew (relative to the working directory) and points descriptors 1 and 2 at it.
  // Throws std::runtime_error, with nothing pointed elsewhere, when it cannot: "the trace file
  // cannot be made", or for kKept "there is no standard output for the report".
  explicit TraceFile(const std::wstring& path, Kind kind = Kind::kTemporary);
  ~TraceFile();

  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // What the process wrote since the last call (or since the file was emptied).
  std::string TakeNew();
  // The file's size now.
  uint64_t Size() const;
  // The lines written since `offset` (a Size() read before), each without its line end.
  std::vector<std::string> LinesSince(uint64_t offset) const;
  // Empties the file, and the process writes on from its start; what was not taken is dropped.
  void Empty();

  // The standard output and standard error as they were before (INVALID_HANDLE_VALUE where the
  // process had none): for the program's own lines, and for a crash report.
  HANDLE console() const { return Original(out_); }
  HANDLE original_error() const { return Original(err_); }

 private:
  static HANDLE Original(const devkit_support::StreamRedirect& stream);
  std::string ReadFrom(uint64_t offset) const;

  std::wstring path_;
  Kind kind_;
  devkit_support::StreamRedirect out_{devkit_support::StandardStream::kOutput};
  devkit_support::StreamRedirect err_{devkit_support::StandardStream::kError};
  HANDLE reader_ = INVALID_HANDLE_VALUE;
  uint64_t taken_ = 0;
};

// Writes all of `text` to `handle`; nothing when there is no handle.
void WriteText(HANDLE handle, const std::string& text);

// Writes `line` and a line end to `console` (a TraceFile's, or the standard output when there is
// none), at once.
void WriteConsoleLine(HANDLE console, const std::string& line);

}  // namespace devkit_runner

#endif  // DEVKIT_RUNNER_INCLUDE_DEVKIT_RUNNER_TRACE_FILE_H_
