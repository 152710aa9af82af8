#include "figures.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "trace_file.h"

namespace sim_run {
namespace {
constexpr size_t kKeptFailures = 20;
}  // namespace

Figures::Figures(std::string run, const RunOptions& options)
    : run_(std::move(run)), seed_(options.seed) {
  ::QueryPerformanceCounter(&start_);
}

void Figures::Fail(const std::string& what) {
  ++failures_;
  if (kept_.size() < kKeptFailures) kept_.push_back(what);
}

bool Figures::Check(bool ok, const std::string& what) {
  if (!ok) Fail(what);
  return ok;
}

void Figures::Set(const std::string& name, const std::string& value) {
  for (auto& figure : figures_) {
    if (figure.first == name) {
      figure.second = value;
      return;
    }
  }
  figures_.emplace_back(name, value);
}

void Figures::Add(const std::string& name, uint64_t amount) {
  for (auto& figure : figures_) {
    if (figure.first == name) {
      figure.second = std::to_string(std::stoull(figure.second) + amount);
      return;
    }
  }
  figures_.emplace_back(name, std::to_string(amount));
}

double Figures::Seconds() const {
  LARGE_INTEGER now = {};
  LARGE_INTEGER frequency = {};
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&frequency);
  return static_cast<double>(now.QuadPart - start_.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

std::string Figures::Line() const {
  char head[256];
  std::snprintf(head, sizeof(head), "[figures] %s cases=%llu seed=%llu failures=%llu seconds=%.1f",
                run_.c_str(), static_cast<unsigned long long>(cases_),
                static_cast<unsigned long long>(seed_), static_cast<unsigned long long>(failures_),
                Seconds());
  std::string line = head;
  for (const auto& figure : figures_) line += " " + figure.first + "=" + figure.second;
  return line;
}

void Figures::Report(HANDLE console) const {
  WriteConsoleLine(console, Line());
  for (const std::string& failure : kept_) {
    ADD_FAILURE() << run_ << " (seed " << seed_ << "): " << failure;
  }
  if (failures_ > kept_.size()) {
    ADD_FAILURE() << run_ << ": " << failures_ - kept_.size() << " more failures (seed " << seed_
                  << ")";
  }
}

std::string Kib(size_t bytes) { return std::to_string((bytes + 512) / 1024) + "KiB"; }

}  // namespace sim_run
