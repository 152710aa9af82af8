// Pointing standard output and standard error at a file and back, at the C runtime's level (what
// every module writes through) and the Win32 handle's.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "devkit_support/stream_redirect.h"

namespace devkit_support_test {
namespace {

using devkit_support::StandardStream;
using devkit_support::StreamRedirect;

// A file of the test's own in the temporary folder, deleted with it.
class ScratchFile {
 public:
  ScratchFile() {
    wchar_t folder[MAX_PATH] = {};
    wchar_t path[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, folder);
    ::GetTempFileNameW(folder, L"tvr", 0, path);
    path_ = path;
  }
  ~ScratchFile() { ::DeleteFileW(path_.c_str()); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // A new descriptor writing to the file from its start.
  int OpenForWriting() const {
    return ::_wopen(path_.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY, _S_IWRITE);
  }
  std::string Text() const {
    std::string text;
    FILE* file = ::_wfopen(path_.c_str(), L"rb");
    if (file == nullptr) return "<unreadable>";
    char buffer[256];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, count);
    std::fclose(file);
    return text;
  }

 private:
  std::wstring path_;
};

// What a write to the stream's Win32 standard handle reaches.
void WriteToHandle(StandardStream stream, const std::string& text) {
  HANDLE handle =
      ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD written = 0;
  ::WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

TEST(StreamRedirect, SendsBothStreamsToTheFileAndBack) {
  for (StandardStream stream : {StandardStream::kOutput, StandardStream::kError}) {
    FILE* c_stream = stream == StandardStream::kOutput ? stdout : stderr;
    SCOPED_TRACE(stream == StandardStream::kOutput ? "standard output" : "standard error");
    ScratchFile file;
    {
      StreamRedirect redirect(stream);
      ASSERT_TRUE(redirect.Keep());
      EXPECT_GE(redirect.original(), 0);
      const int target = file.OpenForWriting();
      ASSERT_GE(target, 0);
      ASSERT_TRUE(redirect.PointAt(target, {}));
      ::_close(target);
      // Not flushed here: the redirection flushes on the way back.
      std::fputs("inside\n", c_stream);
    }
    std::fputs("after\n", c_stream);
    std::fflush(c_stream);
    EXPECT_EQ(file.Text(), "inside\n");
  }
}

TEST(StreamRedirect, InBinaryModeKeepsLineEndsAsWritten) {
  // A target in text mode writes "\r\n" for each "\n" unless the stream is made binary.
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "as the target is");
    ScratchFile file;
    {
      StreamRedirect redirect(StandardStream::kOutput);
      ASSERT_TRUE(redirect.Keep());
      const int target = file.OpenForWriting();
      ASSERT_GE(target, 0);
      ::_setmode(target, _O_TEXT);
      ASSERT_TRUE(redirect.PointAt(target, {binary, /*win32_handle=*/false}));
      ::_close(target);
      std::fputs("one\ntwo\n", stdout);
    }
    EXPECT_EQ(file.Text(), binary ? "one\ntwo\n" : "one\r\ntwo\r\n");
  }
}

TEST(StreamRedirect, PointsTheWin32HandleTooWhenAsked) {
  ScratchFile file;
  {
    StreamRedirect redirect(StandardStream::kError);
    ASSERT_TRUE(redirect.Keep());
    const int target = file.OpenForWriting();
    ASSERT_GE(target, 0);
    ASSERT_TRUE(redirect.PointAt(target, {/*binary=*/true, /*win32_handle=*/true}));
    ::_close(target);
    EXPECT_EQ(::GetStdHandle(STD_ERROR_HANDLE), reinterpret_cast<HANDLE>(::_get_osfhandle(2)));
    WriteToHandle(StandardStream::kError, "through the handle\n");
  }
  // Back on the descriptor's handle, which writes where standard error wrote before.
  EXPECT_EQ(::GetStdHandle(STD_ERROR_HANDLE), reinterpret_cast<HANDLE>(::_get_osfhandle(2)));
  EXPECT_EQ(file.Text(), "through the handle\n");
}

TEST(StreamRedirect, GivesTheOriginalAwayWithoutPointingBack) {
  ScratchFile file;
  ScratchFile original_file;
  const int first = original_file.OpenForWriting();
  ASSERT_GE(first, 0);
  // Standard output on a file of the test's own first, so that what stays redirected is known.
  StreamRedirect outer(StandardStream::kOutput);
  ASSERT_TRUE(outer.Keep());
  ASSERT_TRUE(outer.PointAt(first, {}));
  ::_close(first);
  int taken = -1;
  {
    StreamRedirect redirect(StandardStream::kOutput);
    ASSERT_TRUE(redirect.Keep());
    const int target = file.OpenForWriting();
    ASSERT_GE(target, 0);
    ASSERT_TRUE(redirect.PointAt(target, {}));
    ::_close(target);
    taken = redirect.TakeOriginal();
    EXPECT_EQ(redirect.original(), -1);
  }
  ASSERT_GE(taken, 0);
  std::fputs("still redirected\n", stdout);
  std::fflush(stdout);
  ::_write(taken, "to the original\n", 16);
  ::_close(taken);
  outer.Restore();
  EXPECT_EQ(file.Text(), "still redirected\n");
  EXPECT_EQ(original_file.Text(), "to the original\n");
}

TEST(StreamRedirect, WithNothingKeptPointsButNeverBack) {
  ScratchFile file;
  // Puts standard output back at the end of the test.
  StreamRedirect guard(StandardStream::kOutput);
  ASSERT_TRUE(guard.Keep());
  {
    StreamRedirect redirect(StandardStream::kOutput);
    EXPECT_EQ(redirect.original(), -1);
    EXPECT_EQ(redirect.TakeOriginal(), -1);
    const int target = file.OpenForWriting();
    ASSERT_GE(target, 0);
    ASSERT_TRUE(redirect.PointAt(target, {}));
    ::_close(target);
    redirect.Restore();
  }
  std::fputs("stays\n", stdout);
  guard.Restore();
  EXPECT_EQ(file.Text(), "stays\n");
}

TEST(StreamRedirect, LeavesTheStreamWhereItWasWhenItCannotPoint) {
  const intptr_t before = ::_get_osfhandle(1);
  StreamRedirect redirect(StandardStream::kOutput);
  ASSERT_TRUE(redirect.Keep());
  EXPECT_FALSE(redirect.PointAt(-1, {/*binary=*/true, /*win32_handle=*/true}));
  EXPECT_EQ(::_get_osfhandle(1), before);
}

}  // namespace
}  // namespace devkit_support_test
