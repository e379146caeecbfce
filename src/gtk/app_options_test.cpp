/*
 * Pins the parser and the help text with argument lists built in place, so no display or running
 * app is needed. Accepted options are checked through their flags, refused ones through the failed
 * result. One refusal is compared word for word, so rewording that message means changing the test
 * too.
 */
#include "gtk/app_options.hpp"

#include <gtest/gtest.h>

namespace kelpa::gtk {
namespace {

TEST(AppOptions, ReadsEachOption) {
  auto none = parse_app_options({});
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->automation || none->toggle || none->background || none->help || none->version);

  struct Case {
    const char* arg;
    // A pointer to member lets one loop check a different flag for each argument; "--help" and
    // "-h" both point at help.
    bool AppOptions::*flag;
  };
  for (const Case& c : {Case{"--automation", &AppOptions::automation}, Case{"--toggle", &AppOptions::toggle},
                        Case{"--background", &AppOptions::background},
                        Case{"--help", &AppOptions::help}, Case{"-h", &AppOptions::help},
                        Case{"--version", &AppOptions::version}}) {
    auto parsed = parse_app_options({c.arg});
    ASSERT_TRUE(parsed.ok()) << c.arg;
    EXPECT_TRUE(parsed.value().*(c.flag)) << c.arg;
  }

  auto both = parse_app_options({"--automation", "--toggle"});
  ASSERT_TRUE(both.ok());
  EXPECT_TRUE(both->automation && both->toggle);
}

TEST(AppOptions, RefusesWhatItDoesNotKnow) {
  // Matching is whole and case-sensitive, so "--automation=1" and "--Toggle" are unknown; an empty
  // argument is refused too, not skipped.
  for (const char* bad : {"--automation=1", "-a", "file.md", "", "--Toggle", "toggle"}) {
    auto parsed = parse_app_options({bad});
    EXPECT_FALSE(parsed.ok()) << bad;
  }
  // Showing and staying hidden at once is a contradiction, not a choice.
  EXPECT_FALSE(parse_app_options({"--toggle", "--background"}).ok());
  EXPECT_EQ(parse_app_options({"--verbose"}).error(),
            "kelpa does not know the option \"--verbose\". Try \"kelpa --help\".");
}

TEST(AppOptions, UsageListsEveryOption) {
  const std::string usage = app_usage();
  for (const char* option : {"--toggle", "--background", "--automation", "--help", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.back(), '\n');
}

}  // namespace
}  // namespace kelpa::gtk
