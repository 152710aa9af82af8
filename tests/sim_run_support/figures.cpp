/*
 * Collects named figures as text and joins them to the head that the base class supplies. Figures
 * sit in a vector searched by name, which keeps the order in which they were first set.
 */
#include "figures.h"

#include <utility>

namespace sim_run {

Figures::Figures(std::string run, const run_support::RunOptions& options)
    : RunFigures("figures", std::move(run), options) {}

void Figures::Fail(const std::string& what) { Keep("", what); }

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
      // The stored text must begin with a decimal number, or stoull throws: "40" plus 2 becomes
      // "42".
      figure.second = std::to_string(std::stoull(figure.second) + amount);
      return;
    }
  }
  figures_.emplace_back(name, std::to_string(amount));
}

std::string Figures::Line() const {
  std::string line = Head();
  for (const auto& figure : figures_) line += " " + figure.first + "=" + figure.second;
  return line;
}

void Figures::Report(HANDLE console) const { ReportWith(console, Line()); }

// Rounds to the nearest KiB: 511 bytes give 0KiB, 1536 give 2KiB.
std::string Kib(size_t bytes) { return std::to_string((bytes + 512) / 1024) + "KiB"; }

}  // namespace sim_run
