// The trace file: redirection, reading a call's lines back, writing them again.
#include "trace_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "clock.h"
#include "devkit_support/stream_redirect.h"

namespace torvane_bench {

// Sends the process's standard output and error to one file and reads back what was written there.
// Open comes first: it keeps duplicates of the original streams for Report and Progress, then
// points both streams at the file. A caller takes Size before a call and passes it to LinesSince
// afterwards to get that call's lines, which WriteLines can write again for timing. Rewind makes
// offsets taken earlier meaningless.
bool TraceFile::Open(const std::wstring& path, std::string* error) {
  path_ = path;
  // The originals stay open for the report and the progress lines; the streams are never
  // pointed back.
  devkit_support::StreamRedirect out(devkit_support::StandardStream::kOutput);
  devkit_support::StreamRedirect err(devkit_support::StandardStream::kError);
  if (!out.Keep()) {
    *error = "there is no standard output for the report";
    return false;
  }
  report_fd_ = out.TakeOriginal();
  ::_setmode(report_fd_, _O_BINARY);
  // Standard error is optional: without it progress_fd_ stays -1 and Progress writes nothing.
  if (err.Keep()) {
    progress_fd_ = err.TakeOriginal();
    ::_setmode(progress_fd_, _O_BINARY);
  }
  const int traces = ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
  if (traces < 0) {
    *error = "the trace file cannot be made";
    return false;
  }
  const devkit_support::StreamRedirect::Options options{/*binary=*/true, /*win32_handle=*/true};
  out.PointAt(traces, options);
  err.PointAt(traces, options);
  ::_close(traces);
  return true;
}

void TraceFile::Progress(const std::string& text) const {
  if (progress_fd_ < 0) return;
  const std::string line = "torvane-bench: " + text + "\n";
  ::_write(progress_fd_, line.data(), static_cast<unsigned>(line.size()));
}

void TraceFile::Report(const std::string& text) const {
  size_t done = 0;
  // One write may take only part of the text, so the loop goes on from where it stopped and gives
  // up on an error.
  while (done < text.size()) {
    const int wrote = ::_write(report_fd_, text.data() + done,
                               static_cast<unsigned>(text.size() - done));
    if (wrote <= 0) return;
    done += static_cast<size_t>(wrote);
  }
}

void TraceFile::Rewind() {
  // Buffered text must go out before the file is cut, or it would turn up in the emptied file
  // later.
  std::fflush(stdout);
  std::fflush(stderr);
  ::_lseeki64(1, 0, SEEK_SET);
  ::_chsize(1, 0);
}

uint64_t TraceFile::Size() const {
  // Flushed first, so that the size counts text still held in the C runtime's buffers.
  std::fflush(stdout);
  std::fflush(stderr);
  LARGE_INTEGER size = {};
  ::GetFileSizeEx(reinterpret_cast<HANDLE>(::_get_osfhandle(1)), &size);
  return static_cast<uint64_t>(size.QuadPart);
}

std::vector<std::string> TraceFile::LinesSince(uint64_t offset) const {
  std::vector<std::string> lines;
  // Write sharing is needed because this process still has the file open for writing.
  HANDLE file = ::CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lines;
  LARGE_INTEGER start;
  start.QuadPart = static_cast<LONGLONG>(offset);
  ::SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
  std::string text;
  char buffer[4096];
  DWORD read = 0;
  while (::ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    text.append(buffer, read);
  }
  ::CloseHandle(file);
  size_t begin = 0;
  // Only finished lines count: "a\nbc\nd" gives "a" and "bc", and the trailing "d" is dropped.
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

double TraceFile::WriteLines(const std::vector<std::string>& lines) {
  const double start = NowMicroseconds();
  for (const std::string& text : lines) {
    std::string line;
    line.reserve(text.size() + 1);
    line.append(text).push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  }
  return NowMicroseconds() - start;
}

}  // namespace torvane_bench
