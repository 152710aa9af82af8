/*
 * Swaps descriptors 1 and 2 for temporary files, and in Stop swaps them back and reads the files
 * into the two texts. Flushing before each swap keeps earlier buffered text out of the files and
 * gets the text written meanwhile into them. Stop does its work once, whether called directly or
 * by the destructor.
 */
#include "stream_capture.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

namespace torvane_test {
namespace {

std::wstring TemporaryPath() {
  wchar_t folder[MAX_PATH];
  wchar_t path[MAX_PATH];
  // With 0 as its number, GetTempFileNameW picks an unused name and creates the file, so the
  // constructor's open needs no _O_CREAT.
  if (::GetTempPathW(MAX_PATH, folder) == 0 || ::GetTempFileNameW(folder, L"tvc", 0, path) == 0) {
    throw std::runtime_error("no temporary file for the stream capture");
  }
  return path;
}

void FlushAll() {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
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
  FlushAll();
  for (int descriptor : {1, 2}) {
    Redirect& redirect = descriptor == 1 ? out_redirect_ : err_redirect_;
    redirect.path = TemporaryPath();
    const int file = _wopen(redirect.path.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY, _S_IWRITE);
    if (file < 0) throw std::runtime_error("cannot open the stream capture file");
    // This duplicate keeps the original stream open while _dup2 replaces the descriptor; Stop
    // restores from it.
    redirect.saved = _dup(descriptor);
    _dup2(file, descriptor);
    _close(file);
  }
}

StreamCapture::~StreamCapture() { Stop(); }

void StreamCapture::Stop() {
  if (stopped_) return;
  stopped_ = true;
  FlushAll();
  for (int descriptor : {1, 2}) {
    Redirect& redirect = descriptor == 1 ? out_redirect_ : err_redirect_;
    // Also closes the descriptor's hold on the capture file, which has to end before the file can
    // be deleted.
    _dup2(redirect.saved, descriptor);
    _close(redirect.saved);
    (descriptor == 1 ? out_ : err_) = ReadAndDelete(redirect.path);
  }
}

std::vector<std::string> StreamCapture::OutLines() const { return SplitLines(out_); }

std::vector<std::string> StreamCapture::ErrLines() const { return SplitLines(err_); }

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    // "a\r\n\nb" gives "a", "" and "b": start goes 0, 3, 4, then 6, past the size of 5, which ends
    // the loop.
    start = end + 1;
  }
  return lines;
}

}  // namespace torvane_test
