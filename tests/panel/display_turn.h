// DisplayTurn: the top of the display, one test process at a time. Every Windows process of the
// build's Wine prefix draws on one X display, the prefix's Xvfb, and so do those of two test runs
// at once in one checkout (they share the prefix and its server). A test that puts a window above
// all others to take its picture holds the turn from before its window appears until after it is
// gone, so no other picture is taken of the same place in between. The turn is a mutex of the
// Wine server's session, which every process of the prefix sees; one that a process left by
// ending is taken as usual.
#ifndef TORVANE_TESTS_PANEL_DISPLAY_TURN_H_
#define TORVANE_TESTS_PANEL_DISPLAY_TURN_H_

#include <windows.h>

#include <string>

namespace panel_test {

class DisplayTurn {
 public:
  // Waits for the turn, two minutes at most.
  DisplayTurn();
  ~DisplayTurn();
  DisplayTurn(const DisplayTurn&) = delete;
  DisplayTurn& operator=(const DisplayTurn&) = delete;

  bool held() const { return held_; }
  // Why the turn is not held, when it is not.
  const std::string& problem() const { return problem_; }

 private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
  std::string problem_;
};

}  // namespace panel_test

#endif  // TORVANE_TESTS_PANEL_DISPLAY_TURN_H_
