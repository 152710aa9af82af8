// CrashReport: while it exists, a crash of the process writes one line to the console that names
// the test, the seed and the case that was running, so that the crash can be replayed with the
// seed; then the process ends with exit code 3. A crash is an exception nobody handles (an access
// violation, a stack overflow...), std::terminate, or, with a GuardedBuffer, any read of its
// inaccessible pages, which is reported as a read outside the message even where something would
// have handled it.
#ifndef TORVANE_TESTS_RELIABILITY_SUPPORT_CRASH_REPORT_H_
#define TORVANE_TESTS_RELIABILITY_SUPPORT_CRASH_REPORT_H_

#include <windows.h>

#include <cstdint>

#include "guarded_buffer.h"

namespace reliability {

class CrashReport {
 public:
  CrashReport(const char* test, uint64_t seed, HANDLE console,
              const GuardedBuffer* guarded = nullptr);
  ~CrashReport();

  CrashReport(const CrashReport&) = delete;
  CrashReport& operator=(const CrashReport&) = delete;

  // The case now running (0-based).
  static void SetCase(uint64_t index);
};

}  // namespace reliability

#endif  // TORVANE_TESTS_RELIABILITY_SUPPORT_CRASH_REPORT_H_
