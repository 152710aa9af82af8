// Where the plugin's trace lines go during the benchmark: one file, given on the command line,
// that both standard output and standard error of the process are pointed at (the C runtime's
// descriptors 1 and 2 and the Win32 standard handles), so the trace lines cost what they cost in
// an app whose output goes to a file. The benchmark's own report goes to a duplicate of the
// original standard output, and its progress lines to a duplicate of the original standard error.
//
// It also measures what trace lines cost: the lines a call added to the file are read back, and
// written again as the plugin writes them (one write and one flush per line) to the same file.
#ifndef DEVKIT_BENCH_TRACE_FILE_H_
#define DEVKIT_BENCH_TRACE_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace torvane_bench {

class TraceFile {
 public:
  // Opens (truncates) `path` and points the process's output at it. False with *error when the
  // file cannot be made.
  bool Open(const std::wstring& path, std::string* error);

  // Writes text to the original standard output.
  void Report(const std::string& text) const;

  // Writes one line ("torvane-bench: " and `text`) to the original standard error.
  void Progress(const std::string& text) const;

  // Empties the file and writes on from its start (a long run keeps no huge file).
  void Rewind();

  // The file's size now.
  uint64_t Size() const;

  // The lines written to the file since `offset` (each without its line end).
  std::vector<std::string> LinesSince(uint64_t offset) const;

  // Writes each line to standard error with its line end, one write and one flush per line, as
  // the plugin's trace helper does. Returns the microseconds it took.
  static double WriteLines(const std::vector<std::string>& lines);

 private:
  std::wstring path_;
  int report_fd_ = -1;
  int progress_fd_ = -1;
};

}  // namespace torvane_bench

#endif  // DEVKIT_BENCH_TRACE_FILE_H_
