// torvane.exe when no session can start: exit status 2 with a message on standard error for a
// missing engine, a missing plugin, a missing simulator, an engine that is not ours, bad options
// and an unreadable script; and --help.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "method_catalogue.h"
#include "torvane_run.h"

namespace {

using torvane_cli_test::CallLine;
using torvane_cli_test::RunOptions;
using torvane_cli_test::RunResult;
using torvane_cli_test::RunTorvane;
using torvane_cli_test::ScratchFolder;
using torvane_test::CaseName;

struct FolderCase {
  const char* name;
  std::vector<std::wstring> copied;  // from build/bin into the program's own folder
  std::vector<std::wstring> arguments;
  const char* message;  // part of the message on standard error
};

class MissingDllTest : public testing::TestWithParam<FolderCase> {};

// torvane.exe copied into a folder of its own with some of its DLLs, as on a till.
TEST_P(MissingDllTest, ExitsWithTwoAndSaysWhichIsMissing) {
  ScratchFolder folder;
  folder.CopyFromBin(L"torvane.exe");
  for (const std::wstring& dll : GetParam().copied) folder.CopyFromBin(dll);
  RunOptions options;
  options.program = folder.path() + L"\\torvane.exe";
  RunResult run = RunTorvane(GetParam().arguments, "checkChangerStatus\n", options);
  ASSERT_TRUE(run.started);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exit_code, 2u) << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MissingDllTest,
    testing::Values(
        FolderCase{"NoEngine", {L"torvane_plugin.dll"}, {L"--no-device"},
                   "cannot load the engine"},
        FolderCase{"NoPlugin", {L"flutter_windows.dll"}, {L"--no-device"},
                   "cannot load the plugin"},
        // --installed finds out that no control can be created before it loads the plugin.
        FolderCase{"NoPluginInstalled", {L"flutter_windows.dll"}, {L"--installed"},
                   "no cash changer control could be created"},
        FolderCase{"NoSimulator", {L"flutter_windows.dll", L"torvane_plugin.dll"}, {},
                   "cannot load the simulator"},
        FolderCase{"NoRefusingClass", {L"flutter_windows.dll", L"torvane_plugin.dll"},
                   {L"--no-device"}, "refusing class could not be activated for --no-device"}),
    CaseName<FolderCase>);

// A Flutter app's own flutter_windows.dll has no driver API: a DLL by that name without it is
// refused, not called.
TEST(MissingDll, AnEngineWithoutTheDriverApiIsRefused) {
  ScratchFolder folder;
  folder.CopyFromBin(L"torvane.exe");
  folder.CopyFromBin(L"torvane_plugin.dll");
  ASSERT_TRUE(::CopyFileW(L"not_an_engine.dll", folder.File(L"flutter_windows.dll").c_str(),
                          FALSE));
  RunOptions options;
  options.program = folder.path() + L"\\torvane.exe";
  RunResult run = RunTorvane({L"--no-device"}, "checkChangerStatus\n", options);
  EXPECT_EQ(run.exit_code, 2u) << run.err;
  EXPECT_NE(run.err.find("is not torvane's engine stand-in: it lacks EngineDriverCreate"),
            std::string::npos)
      << run.err;
}

TEST(MissingDll, WithEverythingBesideItTheCopyRuns) {
  ScratchFolder folder;
  for (const wchar_t* file : {L"torvane.exe", L"flutter_windows.dll", L"torvane_plugin.dll",
                              L"torvane_no_device.dll"}) {
    folder.CopyFromBin(file);
  }
  RunOptions options;
  options.program = folder.path() + L"\\torvane.exe";
  RunResult run = RunTorvane({L"--json", L"--no-device"}, "checkChangerStatus\n", options);
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(run.out_lines,
            std::vector<std::string>({CallLine(catalogue::kCheckChangerStatus,
                                               R"("args":null,"id":1,"reply":{"success":-1}})")}));
}

// Under Wine no control is installed: --installed finds none and says which step failed before
// the plugin is loaded, instead of answering "not initialized" to every line.
TEST(Installed, WithoutAControlTheSessionDoesNotStart) {
  for (const char* script : {"openCashChanger\n", "openCashChanger\nwait DataEvent 60000\n"}) {
    RunResult run = RunTorvane({L"--json", L"--installed"}, script);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exit_code, 2u) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("torvane: no cash changer control could be created: CoCreateInstance "
                           "failed: 0x"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("(see \"Troubleshooting at the till\" in the README)"),
              std::string::npos)
        << run.err;
    // The plugin was never loaded: none of its trace lines.
    EXPECT_EQ(run.err.find("TorvanePlugin construct"), std::string::npos) << run.err;
  }
}

struct UsageCase {
  const char* name;
  std::vector<std::wstring> arguments;
  const char* message;
};

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, ExitsWithTwo) {
  RunOptions options;
  options.no_script = true;
  RunResult run = RunTorvane(GetParam().arguments, "", options);
  EXPECT_EQ(run.exit_code, 2u) << run.err;
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Options, UsageTest,
    testing::Values(
        UsageCase{"UnknownOption", {L"--jsn"}, "unknown option --jsn"},
        UsageCase{"TwoDevices", {L"--no-device", L"--installed"}, "exclude each other"},
        UsageCase{"WorkerEventsWithoutSimulator", {L"--worker-events", L"--no-device"},
                  "--worker-events"},
        UsageCase{"TwoScripts", {L"a.txt", L"b.txt"}, "one script at most"},
        UsageCase{"MissingScript", {L"--no-device", L"no-such-script.txt"},
                  "cannot read the script no-such-script.txt"}),
    CaseName<UsageCase>);

TEST(Usage, HelpShowsTheUsageAndExitsWithZero) {
  RunOptions options;
  options.no_script = true;
  RunResult run = RunTorvane({L"--help"}, "", options);
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(run.out.rfind("Usage: torvane [--json] [--no-device | --installed] [--worker-events] "
                          "[--device-thread]\n               [--trace FILE]",
                          0),
            0u)
      << run.out;
}

}  // namespace
