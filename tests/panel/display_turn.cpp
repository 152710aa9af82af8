// Waiting for the display's turn and giving it back.
#include "display_turn.h"

namespace panel_test {
namespace {

constexpr wchar_t kTurnName[] = L"Local\\torvane-panel-test-display-top";
constexpr DWORD kLongestWaitMs = 120000;

}  // namespace

DisplayTurn::DisplayTurn() {
  // Creates the mutex or opens the existing one; FALSE leaves ownership to the wait below.
  mutex_ = ::CreateMutexW(nullptr, FALSE, kTurnName);
  if (mutex_ == nullptr) {
    problem_ = "CreateMutexW failed: " + std::to_string(::GetLastError());
    return;
  }
  const DWORD waited = ::WaitForSingleObject(mutex_, kLongestWaitMs);
  // WAIT_ABANDONED also grants ownership, so it must count as held or the destructor would skip
  // the release.
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  if (!held_) {
    problem_ = waited == WAIT_TIMEOUT ? "another test held the display's top for two minutes"
                                      : "the wait failed: " + std::to_string(::GetLastError());
  }
}

DisplayTurn::~DisplayTurn() {
  // Windows ties ownership to the waiting thread, so destroy this object on the thread that built
  // it.
  if (held_) ::ReleaseMutex(mutex_);
  if (mutex_ != nullptr) ::CloseHandle(mutex_);
}

}  // namespace panel_test
