/*
 * Sends standard output and standard error to one temporary file each, then reads the files back
 * as text. The constructor sets up both redirections; Stop, called directly or by the destructor,
 * undoes them and fills the two strings. Until then the strings are empty, so OutLines and
 * ErrLines give no lines.
 */
#include "stream_capture.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <stdexcept>

namespace torvane_test {
namespace {

std::wstring TemporaryPath() {
  wchar_t folder[MAX_PATH];
  wchar_t path[MAX_PATH];
  if (::GetTempPathW(MAX_PATH, folder) == 0 || ::GetTempFileNameW(folder, L"tvc", 0, path) == 0) {
    throw std::runtime_error("no temporary file for the stream capture");
  }
  return path;
}

std::string ReadAndDelete(const std::wstring& path) {
  std::string text;
  {
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file != nullptr) {
      char buffer[4096];
      size_t count = 0;
      while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, count);
      std::fclose(file);
    }
  }
  ::DeleteFileW(path.c_str());
  return text;
}

}  // namespace

StreamCapture::StreamCapture() {
  for (Redirect* redirect : {&out_redirect_, &err_redirect_}) {
    redirect->path = TemporaryPath();
    // GetTempFileNameW, given 0 as its number, has already created the file, so it is opened
    // without _O_CREAT.
    const int file = _wopen(redirect->path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY, _S_IWRITE);
    if (file < 0) throw std::runtime_error("cannot open the stream capture file");
    redirect->stream.Keep();
    redirect->stream.PointAt(file, {});
    _close(file);
  }
}

StreamCapture::~StreamCapture() { Stop(); }

void StreamCapture::Stop() {
  if (stopped_) return;
  stopped_ = true;
  // Text still buffered must be flushed while the streams point at the files; flushed after
  // Restore, it would be lacking from the capture.
  devkit_support::FlushStandardStreams();
  out_redirect_.stream.Restore();
  out_ = ReadAndDelete(out_redirect_.path);
  err_redirect_.stream.Restore();
  err_ = ReadAndDelete(err_redirect_.path);
}

std::vector<std::string> StreamCapture::OutLines() const { return SplitLines(out_); }

std::vector<std::string> StreamCapture::ErrLines() const { return SplitLines(err_); }

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // "a\r\n\nb" gives "a", "" and "b": inner empty lines stay, while a final "\n" leaves start at
  // the text's size and ends the loop.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace torvane_test
