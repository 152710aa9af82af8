// "getPlatformVersion" asks the platform's own version check. This program is built once per
// Windows version, each copy under its own name, and the Wine prefix reports that version to that
// name; the manifest declares Windows 10 support, as a Flutter runner's does, without which no
// program is told it runs on Windows 10.
#include <gtest/gtest.h>

#include <string>

#include "app_engine.h"

namespace {

TEST(PlatformVersion, AnswersTheVersionThePlatformReports) {
  engine_driver::AppEngine engine;
  ASSERT_NE(engine.LoadPlugin(), nullptr);

  const engine_driver::MethodReply reply = engine.Call("getPlatformVersion");

  ASSERT_EQ(reply.kind, engine_driver::MethodReply::Kind::kSuccess);
  const auto* text = std::get_if<std::string>(&reply.value);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, TORVANE_EXPECTED_VERSION);
}

}  // namespace
