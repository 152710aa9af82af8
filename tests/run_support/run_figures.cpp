#include "run_figures.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "devkit_runner/trace_file.h"

namespace run_support {
namespace {
constexpr size_t kKeptFailures = 20;
}  // namespace

RunFigures::RunFigures(std::string tag, std::string run, const RunOptions& options)
    : tag_(std::move(tag)), run_(std::move(run)), seed_(options.seed) {
  ::QueryPerformanceCounter(&start_);
}

void RunFigures::Keep(std::string where, std::string what) {
  ++failures_;
  if (kept_.size() < kKeptFailures) kept_.emplace_back(std::move(where), std::move(what));
}

double RunFigures::Seconds() const {
  LARGE_INTEGER now = {};
  LARGE_INTEGER frequency = {};
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start_.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

std::string RunFigures::Head() const {
  // Room for 255 characters and the terminator; snprintf cuts a longer head short instead of
  // overrunning.
  char head[256];
  std::snprintf(head, sizeof(head), "[%s] %s cases=%llu seed=%llu failures=%llu seconds=%.1f",
                tag_.c_str(), run_.c_str(), static_cast<unsigned long long>(cases_),
                static_cast<unsigned long long>(seed_), static_cast<unsigned long long>(failures_),
                Seconds());
  return head;
}

void RunFigures::ReportWith(HANDLE console, const std::string& line) const {
  devkit_runner::WriteConsoleLine(console, line);
  for (const auto& failure : kept_) {
    ADD_FAILURE() << run_ << failure.first << " (seed " << seed_ << "): " << failure.second;
  }
  if (failures_ > kept_.size()) {
    ADD_FAILURE() << run_ << ": " << failures_ - kept_.size() << " more failures (seed " << seed_
                  << ")";
  }
}

}  // namespace run_support
