// The figures lines of the seeded runs, as a report greps them: the head every run shares,
// "[<tag>] <run> cases=… seed=… failures=… seconds=…", then the fault and load runs' figures in
// the order first set, or the reliability runs' counts and values each by name; and the failures
// each kind of run hands to GoogleTest, with the seed that replays them, the first 20 in full.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "figures.h"
#include "run_record.h"

namespace {

constexpr run_support::RunOptions kOptions = {/*count=*/100, /*seed=*/424242, /*seed_given=*/true};

// The line with its seconds, which no test can know, written as "seconds=S".
std::string WithoutSeconds(const std::string& line) {
  return std::regex_replace(line, std::regex(" seconds=[0-9]+\\.[0-9]( |$)"), " seconds=S$1");
}

// The messages of the failures that `report` hands to GoogleTest, without the "Failed" line
// ADD_FAILURE puts first.
template <typename Report>
std::vector<std::string> FailuresOf(Report report) {
  testing::TestPartResultArray results;
  {
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    report();
  }
  std::vector<std::string> messages;
  for (int i = 0; i < results.size(); ++i) {
    std::string message = results.GetTestPartResult(i).message();
    const std::string first = "Failed\n";
    if (message.compare(0, first.size(), first) == 0) message.erase(0, first.size());
    messages.push_back(message);
  }
  return messages;
}

TEST(FiguresLine, AFaultOrLoadRunPrintsItsHeadThenItsFiguresInTheOrderFirstSet) {
  sim_run::Figures figures("event_storm path=posted", kOptions);
  figures.SetCases(7);
  figures.Set("path", "posted");
  figures.Add("events_fired", 3);
  figures.Set("memory_end", sim_run::Kib(2048));
  figures.Add("events_fired", 4);
  figures.Set("path", "same_thread");
  EXPECT_TRUE(figures.Check(true, "not kept"));
  EXPECT_FALSE(figures.Check(false, "kept"));
  EXPECT_EQ(1u, figures.failures());
  EXPECT_EQ(424242u, figures.seed());
  EXPECT_EQ(WithoutSeconds(figures.Line()),
            "[figures] event_storm path=posted cases=7 seed=424242 failures=1 seconds=S "
            "path=same_thread events_fired=7 memory_end=2KiB");
}

TEST(FiguresLine, AReliabilityRunPrintsItsHeadThenItsCountsAndValuesByName) {
  reliability::RunRecord record("argument_fuzz", kOptions);
  record.SetCases(20000);
  record.Set("memory", "6732KiB");
  record.Count("replies", 2);
  record.Count("calls");
  record.Count("replies");
  record.Set("floor", "1KiB");
  EXPECT_EQ(0u, record.failures());
  EXPECT_EQ(WithoutSeconds(record.FiguresLine()),
            "[reliability] argument_fuzz cases=20000 seed=424242 failures=0 seconds=S "
            "calls=1 replies=3 floor=1KiB memory=6732KiB");
}

TEST(FiguresLine, EachKindOfRunHandsItsFailuresToGoogleTestWithTheSeed) {
  sim_run::Figures figures("fault_sweep", kOptions);
  figures.Fail("a reply of the wrong form");
  reliability::RunRecord record("message_fuzz", kOptions);
  record.Fail(12, "two replies");
  EXPECT_EQ(FailuresOf([&] { figures.Report(); }),
            std::vector<std::string>{"fault_sweep (seed 424242): a reply of the wrong form"});
  EXPECT_EQ(FailuresOf([&] { record.Report(); }),
            std::vector<std::string>{"message_fuzz, case 12 (seed 424242): two replies"});
}

TEST(FiguresLine, TheFirst20FailuresAreKeptInFullAndTheRestCounted) {
  reliability::RunRecord record("leak_check", kOptions);
  for (uint64_t i = 0; i < 23; ++i) record.Fail(i, "failure " + std::to_string(i));
  EXPECT_EQ(23u, record.failures());
  EXPECT_NE(WithoutSeconds(record.FiguresLine()).find(" failures=23 seconds=S"), std::string::npos);
  const std::vector<std::string> failures = FailuresOf([&] { record.Report(); });
  ASSERT_EQ(21u, failures.size());
  EXPECT_EQ("leak_check, case 0 (seed 424242): failure 0", failures.front());
  EXPECT_EQ("leak_check, case 19 (seed 424242): failure 19", failures[19]);
  EXPECT_EQ("leak_check: 3 more failures (seed 424242)", failures.back());
}

}  // namespace
