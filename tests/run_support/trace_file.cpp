#include "trace_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <stdexcept>

namespace run_support {
namespace {

using devkit_support::FlushStandardStreams;

// `path` with this process's id before its extension: the same program run twice at once (in two
// code pages, say) writes two files.
std::wstring OwnPath(const std::wstring& path) {
  const size_t dot = path.rfind(L'.');
  const size_t at = dot == std::wstring::npos ? path.size() : dot;
  return path.substr(0, at) + L"." + std::to_wstring(::GetCurrentProcessId()) + path.substr(at);
}

}  // namespace

TraceFile::TraceFile(const std::wstring& path) : path_(OwnPath(path)) {
  FlushStandardStreams();
  // Appending: the two descriptors share the file without writing over each other.
  const int file = _wopen(path_.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_APPEND | _O_BINARY,
                          _S_IREAD | _S_IWRITE);
  if (file < 0) throw std::runtime_error("cannot make the trace file");
  out_.Keep();
  err_.Keep();
  out_.PointAt(file, {});
  err_.PointAt(file, {});
  _close(file);
  console_ = out_.original() >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(out_.original()))
                                  : INVALID_HANDLE_VALUE;
  reader_ = ::CreateFileW(path_.c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

TraceFile::~TraceFile() {
  FlushStandardStreams();
  if (reader_ != INVALID_HANDLE_VALUE) ::CloseHandle(reader_);
  out_.Restore();
  err_.Restore();
  ::DeleteFileW(path_.c_str());
}

std::string TraceFile::TakeNew() {
  FlushStandardStreams();
  std::string text;
  if (reader_ == INVALID_HANDLE_VALUE) return text;
  char buffer[16384];
  DWORD read = 0;
  while (::ReadFile(reader_, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    text.append(buffer, read);
  }
  return text;
}

void TraceFile::Empty() {
  FlushStandardStreams();
  const int file = _wopen(path_.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY);
  if (file >= 0) _close(file);
  if (reader_ != INVALID_HANDLE_VALUE) ::SetFilePointer(reader_, 0, nullptr, FILE_BEGIN);
}

void WriteConsoleLine(HANDLE console, const std::string& line) {
  if (console == INVALID_HANDLE_VALUE || console == nullptr) {
    console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  }
  const std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(console, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace run_support
