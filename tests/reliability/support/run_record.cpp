#include "run_record.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "trace_file.h"

namespace reliability {

namespace {
constexpr size_t kKeptFailures = 20;
}  // namespace

RunRecord::RunRecord(std::string run, const RunOptions& options)
    : run_(std::move(run)), seed_(options.seed) {
  ::QueryPerformanceCounter(&start_);
}

void RunRecord::Fail(uint64_t case_index, const std::string& what) {
  ++failures_;
  if (kept_.size() < kKeptFailures) kept_.emplace_back(case_index, what);
}

double RunRecord::Seconds() const {
  LARGE_INTEGER now = {};
  LARGE_INTEGER frequency = {};
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start_.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

std::string RunRecord::FiguresLine() const {
  char head[256];
  std::snprintf(head, sizeof(head), "[reliability] %s cases=%llu seed=%llu failures=%llu seconds=%.1f",
                run_.c_str(), static_cast<unsigned long long>(cases_),
                static_cast<unsigned long long>(seed_), static_cast<unsigned long long>(failures_),
                Seconds());
  std::string line = head;
  for (const auto& count : counts_) line += " " + count.first + "=" + std::to_string(count.second);
  for (const auto& value : values_) line += " " + value.first + "=" + value.second;
  return line;
}

void RunRecord::Report(HANDLE console) const {
  WriteConsoleLine(console, FiguresLine());
  for (const auto& failure : kept_) {
    ADD_FAILURE() << run_ << ", case " << failure.first << " (seed " << seed_
                  << "): " << failure.second;
  }
  if (failures_ > kept_.size()) {
    ADD_FAILURE() << run_ << ": " << failures_ - kept_.size() << " more failures (seed " << seed_
                  << ")";
  }
}

}  // namespace reliability
