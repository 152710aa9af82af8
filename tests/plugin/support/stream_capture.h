// StreamCapture: captures what the process writes to its standard output and standard error while
// it is alive, from every module (the plugin DLL included), by pointing the C runtime's
// descriptors 1 and 2 at files. Both streams are flushed on the way in and out.
#ifndef TORVANE_TESTS_PLUGIN_SUPPORT_STREAM_CAPTURE_H_
#define TORVANE_TESTS_PLUGIN_SUPPORT_STREAM_CAPTURE_H_

#include <string>
#include <vector>

#include "devkit_support/stream_redirect.h"

namespace torvane_test {

class StreamCapture {
 public:
  StreamCapture();
  ~StreamCapture();

  // Disallow copy and move.
  StreamCapture(const StreamCapture&) = delete;
  StreamCapture& operator=(const StreamCapture&) = delete;

  // Ends the capture (once); afterwards the texts below are complete.
  void Stop();

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }
  // The captured text split into lines, without their line ends.
  std::vector<std::string> OutLines() const;
  std::vector<std::string> ErrLines() const;

 private:
  // One stream pointed at a temporary file.
  struct Redirect {
    explicit Redirect(devkit_support::StandardStream which) : stream(which) {}
    devkit_support::StreamRedirect stream;
    std::wstring path;
  };

  bool stopped_ = false;
  Redirect out_redirect_{devkit_support::StandardStream::kOutput};
  Redirect err_redirect_{devkit_support::StandardStream::kError};
  std::string out_;
  std::string err_;
};

// Lines of `text`, split at "\n" (a "\r" before it is dropped); no empty last line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace torvane_test

#endif  // TORVANE_TESTS_PLUGIN_SUPPORT_STREAM_CAPTURE_H_
