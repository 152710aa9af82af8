// PumpSome: dispatches at most a given number of the calling thread's waiting messages, for the
// tests that pump a platform thread while another thread keeps posting to it.
#ifndef TORVANE_TESTS_SUPPORT_PUMP_SOME_H_
#define TORVANE_TESTS_SUPPORT_PUMP_SOME_H_

#include <windows.h>

#include <cstddef>

namespace torvane_test {

// Dispatches at most `limit` of the calling thread's waiting messages; returns how many. Unlike
// AppEngine::PumpMessages it returns while another thread keeps posting.
inline size_t PumpSome(size_t limit = 64) {
  size_t dispatched = 0;
  MSG message;
  while (dispatched < limit && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
    ++dispatched;
  }
  return dispatched;
}

}  // namespace torvane_test

#endif  // TORVANE_TESTS_SUPPORT_PUMP_SOME_H_
