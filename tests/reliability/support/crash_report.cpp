/*
 * Hooks the process's ways of dying and turns each into one console line and an immediate end of
 * the process. The constructor fills a file-wide context and installs the hooks, SetCase keeps the
 * case number current, and each hook describes its event and hands it to ReportAndEnd, which does
 * not return. The context and the saved handlers exist once, so two reports must not be alive at
 * the same time.
 */
#include "crash_report.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace reliability {
namespace {

// The hooks get no pointer of ours, so they find their data here. The test name and the buffer are
// kept as bare pointers and must outlive the report.
struct Context {
  const char* test = "";
  uint64_t seed = 0;
  HANDLE console = INVALID_HANDLE_VALUE;
  const GuardedBuffer* guarded = nullptr;
  // Atomic because a crash may strike on another thread than the one that sets the case.
  std::atomic<uint64_t> case_index{0};
};

Context context;
PVOID vectored_handler = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
std::terminate_handler previous_terminate = nullptr;

[[noreturn]] void ReportAndEnd(const char* what) {
  // A buffer on the stack, so that the report needs no allocation of its own when the heap may be
  // damaged.
  char line[512];
  const int length = std::snprintf(
      line, sizeof(line), "[reliability] %s CRASH in case %llu (seed %llu): %s; replay with --seed %llu\n",
      context.test, static_cast<unsigned long long>(context.case_index.load()),
      static_cast<unsigned long long>(context.seed), what,
      static_cast<unsigned long long>(context.seed));
  HANDLE console = context.console;
  if (console == INVALID_HANDLE_VALUE || console == nullptr) console = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD written = 0;
  if (length > 0) {
    ::WriteFile(console, line, static_cast<DWORD>(length), &written, nullptr);
  }
  ::TerminateProcess(::GetCurrentProcess(), 3);
  // Not reached once the process is terminated; it keeps the promise of noreturn.
  std::_Exit(3);
}

// Vectored handlers run before any __try/__except on the stack, so a guard-page fault is caught
// even where a frame would have swallowed it.
LONG CALLBACK OnFirstChance(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD* record = exception->ExceptionRecord;
  if (record->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || context.guarded == nullptr ||
      record->NumberParameters < 2) {
    return EXCEPTION_CONTINUE_SEARCH;
  }
  // For an access violation, the second parameter is the address that was touched.
  const void* address = reinterpret_cast<const void*>(record->ExceptionInformation[1]);
  if (!context.guarded->IsGuard(address)) return EXCEPTION_CONTINUE_SEARCH;
  char what[160];
  // Positive means past the end: 3 prints "3 byte(s) past the end of", and -3 prints "3 byte(s)
  // before".
  const long long distance = context.guarded->DistanceOutside(address);
  std::snprintf(what, sizeof(what), "a read outside the message, %lld byte(s) %s it, from code at %p",
                distance > 0 ? distance : -distance, distance > 0 ? "past the end of" : "before",
                record->ExceptionAddress);
  ReportAndEnd(what);
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* exception) {
  char what[160];
  std::snprintf(what, sizeof(what), "unhandled exception 0x%08lX at %p",
                static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
                exception->ExceptionRecord->ExceptionAddress);
  ReportAndEnd(what);
}

[[noreturn]] void OnTerminate() { ReportAndEnd("std::terminate (an exception nobody caught)"); }

// abort() in any module: the C runtime's signal table is the process's.
void OnAbort(int) { ReportAndEnd("abort()"); }

}  // namespace

CrashReport::CrashReport(const char* test, uint64_t seed, HANDLE console,
                         const GuardedBuffer* guarded) {
  // The context is filled before the hooks go in, since they may run as soon as they are
  // installed.
  context.test = test;
  context.seed = seed;
  context.console = console;
  context.guarded = guarded;
  context.case_index = 0;
  // The 1 puts this handler ahead of the vectored handlers already registered.
  vectored_handler = ::AddVectoredExceptionHandler(1, &OnFirstChance);
  previous_filter = ::SetUnhandledExceptionFilter(&OnUnhandled);
  previous_terminate = std::set_terminate(&OnTerminate);
  std::signal(SIGABRT, &OnAbort);
}

CrashReport::~CrashReport() {
  std::signal(SIGABRT, SIG_DFL);
  std::set_terminate(previous_terminate);
  ::SetUnhandledExceptionFilter(previous_filter);
  // The handle is null if registration failed, and then there is nothing to remove.
  if (vectored_handler != nullptr) ::RemoveVectoredExceptionHandler(vectored_handler);
  vectored_handler = nullptr;
  context.guarded = nullptr;
}

void CrashReport::SetCase(uint64_t index) { context.case_index = index; }

}  // namespace reliability
