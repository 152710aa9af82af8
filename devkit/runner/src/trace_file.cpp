// The trace file: the descriptors pointed at it, what was written read back, the file emptied.
#include "devkit_runner/trace_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <stdexcept>

namespace devkit_runner {
namespace {

using devkit_support::FlushStandardStreams;
using devkit_support::StreamRedirect;

// `path` with this process's id before its extension.
std::wstring OwnPath(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  const size_t at = dot == std::wstring::npos ? path.size() : dot;
  return path.substr(0, at) + L"." + std::to_wstring(::GetCurrentProcessId()) + path.substr(at);
}

}  // namespace

TraceFile::TraceFile(const std::wstring& path, Kind kind)
    : path_(kind == Kind::kTemporary ? OwnPath(path) : path), kind_(kind) {
  const bool kept = kind == Kind::kKept;
  FlushStandardStreams();
  if (!out_.Keep() && kept) throw std::runtime_error("there is no standard output for the report");
  err_.Keep();
  // A test's file is appended to; a benchmark's is written as an app's output file is, so that a
  // trace line costs what it costs there. Both descriptors share one file position either way.
  const int flags = _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | (kept ? 0 : _O_APPEND);
  const int file = ::_wopen(path_.c_str(), flags, _S_IREAD | _S_IWRITE);
  if (file < 0) throw std::runtime_error("the trace file cannot be made");
  const StreamRedirect::Options options{/*binary=*/kept, /*win32_handle=*/kept};
  out_.PointAt(file, options);
  err_.PointAt(file, options);
  ::_close(file);
  reader_ = ::CreateFileW(path_.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TraceFile::~TraceFile() {
  if (kind_ == Kind::kKept) {
    // The streams stay on the file until the process ends; only the originals are let go.
    if (reader_ != INVALID_HANDLE_VALUE) ::CloseHandle(reader_);
    for (StreamRedirect* stream : {&out_, &err_}) {
      const int original = stream->TakeOriginal();
      if (original >= 0) ::_close(original);
    }
    return;
  }
  FlushStandardStreams();
  if (reader_ != INVALID_HANDLE_VALUE) ::CloseHandle(reader_);
  out_.Restore();
  err_.Restore();
  ::DeleteFileW(path_.c_str());
}

HANDLE TraceFile::Original(const StreamRedirect& stream) {
  return stream.original() >= 0 ? reinterpret_cast<HANDLE>(::_get_osfhandle(stream.original()))
                                : INVALID_HANDLE_VALUE;
}

std::string TraceFile::ReadFrom(uint64_t offset) const {
  std::string text;
  if (reader_ == INVALID_HANDLE_VALUE) return text;
  LARGE_INTEGER start;
  start.QuadPart = static_cast<LONGLONG>(offset);
  ::SetFilePointerEx(reader_, start, nullptr, FILE_BEGIN);
  char buffer[16384];
  DWORD read = 0;
  while (::ReadFile(reader_, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    text.append(buffer, read);
  }
  return text;
}

std::string TraceFile::TakeNew() {
  FlushStandardStreams();
  std::string text = ReadFrom(taken_);
  taken_ += text.size();
  return text;
}

uint64_t TraceFile::Size() const {
  FlushStandardStreams();
  LARGE_INTEGER size = {};
  ::GetFileSizeEx(reinterpret_cast<HANDLE>(::_get_osfhandle(1)), &size);
  return static_cast<uint64_t>(size.QuadPart);
}

std::vector<std::string> TraceFile::LinesSince(uint64_t offset) const {
  const std::string text = ReadFrom(offset);
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 1;
  }
  return lines;
}

void TraceFile::Empty() {
  FlushStandardStreams();
  // Descriptor 2 shares descriptor 1's file position: both write on from the start.
  ::_lseeki64(1, 0, SEEK_SET);
  ::_chsize(1, 0);
  taken_ = 0;
}

void WriteText(HANDLE handle, const std::string& text) {
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) return;
  size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    if (!::WriteFile(handle, text.data() + done, static_cast<DWORD>(text.size() - done), &written,
                     nullptr) ||
        written == 0) {
      return;
    }
    done += written;
  }
}

void WriteConsoleLine(HANDLE console, const std::string& line) {
  if (console == INVALID_HANDLE_VALUE || console == nullptr) {
    console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  }
  WriteText(console, line + "\n");
}

}  // namespace devkit_runner
