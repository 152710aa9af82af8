// Captures what the process writes to standard error (descriptor 2 of the C runtime) while it
// exists. Every module of the process shares that runtime, so this also catches the writes of a
// plugin DLL's own std::cerr.
#ifndef TESTS_DEVKIT_STDERR_CAPTURE_H_
#define TESTS_DEVKIT_STDERR_CAPTURE_H_

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

class StderrCapture {
 public:
  StderrCapture() {
    wchar_t directory[MAX_PATH];
    DWORD length = ::GetTempPathW(MAX_PATH, directory);
    if (length == 0 || length >= MAX_PATH || ::GetTempFileNameW(directory, L"err", 0, path_) == 0) {
      return;
    }
    Flush();
    file_ = ::_wopen(path_, _O_RDWR | _O_CREAT | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (file_ < 0) {
      return;
    }
    saved_ = ::_dup(2);
    ::_dup2(file_, 2);
  }

  ~StderrCapture() { Finish(); }

  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Stops capturing and returns what was written.
  std::string Finish() {
    if (file_ < 0) {
      return text_;
    }
    Flush();
    ::_dup2(saved_, 2);
    ::_close(saved_);
    ::_lseek(file_, 0, SEEK_SET);
    char buffer[4096];
    int read = 0;
    while ((read = ::_read(file_, buffer, sizeof(buffer))) > 0) {
      text_.append(buffer, static_cast<size_t>(read));
    }
    ::_close(file_);
    file_ = -1;
    ::_wunlink(path_);
    return text_;
  }

 private:
  static void Flush() {
    std::cerr.flush();
    std::fflush(stderr);
  }

  wchar_t path_[MAX_PATH] = {};
  int file_ = -1;
  int saved_ = -1;
  std::string text_;
};

#endif  // TESTS_DEVKIT_STDERR_CAPTURE_H_
