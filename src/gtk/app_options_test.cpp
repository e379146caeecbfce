#include "gtk/app_options.hpp"

#include <gtest/gtest.h>

namespace kelpa::gtk {
namespace {

TEST(AppOptions, AcceptsOnlyAutomation) {
  auto none = parse_app_options({});
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->automation);

  auto automation = parse_app_options({"--automation"});
  ASSERT_TRUE(automation.ok());
  EXPECT_TRUE(automation->automation);

  for (const char* bad : {"--automation=1", "-a", "file.md", ""}) {
    auto parsed = parse_app_options({bad});
    EXPECT_FALSE(parsed.ok()) << bad;
  }
  EXPECT_EQ(parse_app_options({"--verbose"}).error(),
            "kelpa does not know the option \"--verbose\"; the only option is --automation.");
}

}  // namespace
}  // namespace kelpa::gtk
