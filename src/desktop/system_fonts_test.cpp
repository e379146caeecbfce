/*
 * Checks the sorting and repeat removal on fixed lists, then the live fontconfig query on whatever
 * fonts the machine has. Since the installed families differ between machines, the live tests
 * assert only properties of the list: non-empty, sorted, free of repeats, and with its first name
 * opening the command's JSON output. They need at least one installed font to pass.
 */
#include "desktop/system_fonts.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "testing/invoke.hpp"

namespace kelpa::desktop {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(OrderedFontFamilies, SortsByteWiseAndDropsExactRepeats) {
  struct Case {
    const char* what;
    std::vector<std::string> reported;
    std::vector<std::string> expected;
  };
  // Bytes decide the order: 'Z' (0x5A) comes before 'c' (0x63), and "Zero" before its accented
  // form because 'e' (0x65) is below 0xC3, the first byte of the accented letter.
  const Case cases[] = {
      {"plain ascending order",
       {"Zapfino", "Arial", "American Typewriter"},
       {"American Typewriter", "Arial", "Zapfino"}},
      {"lower-case initial after every upper-case one",
       {"cursive", "Zapfino", "Arial"},
       {"Arial", "Zapfino", "cursive"}},
      {"a name right before the longer names it begins",
       {"DejaVu Sans Mono", "DejaVu Sans", "DejaVu Serif", "DejaVu Sans"},
       {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"}},
      {"a repeated family listed once",
       {"Noto Sans", "Arial", "Noto Sans", "Noto Sans"},
       {"Arial", "Noto Sans"}},
      {"names equal except for case are both kept",
       {"arial", "Arial"},
       {"Arial", "arial"}},
      {"non-ASCII UTF-8 after all ASCII",
       {"\xc3\x85ngstr\xc3\xb6m", "zeta", "Z\xc3\xa9ro", "Zero"},
       {"Zero", "Z\xc3\xa9ro", "zeta", "\xc3\x85ngstr\xc3\xb6m"}},
      {"nothing reported", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ordered_font_families(c.reported), c.expected);
  }
}

TEST(ListSystemFonts, AnswersTheInstalledFamiliesInOrder) {
  const auto fonts = list_system_fonts();
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  // Every Debian desktop has at least one font (the build machine has DejaVu).
  ASSERT_THAT(fonts.value(), ::testing::Not(IsEmpty()));
  EXPECT_TRUE(std::ranges::is_sorted(fonts.value()));
  // Equal names are neighbours in a sorted list, so finding no equal pair rules out repeats;
  // is_sorted alone would accept them.
  EXPECT_EQ(std::ranges::adjacent_find(fonts.value()), fonts.value().end());
}

TEST(ListSystemFonts, KelpaInvokeAnswersTheSameListAsJson) {
  const auto fonts = list_system_fonts();
  ASSERT_TRUE(fonts.ok()) << fonts.error();
  const auto run = testing::invoke_with_arguments({"list_system_fonts"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // front() below is undefined on an empty vector, so the test has to stop here.
  ASSERT_FALSE(fonts.value().empty());
  // The first family, as a JSON string at the start of the array.
  EXPECT_TRUE(run.out.starts_with("[\"" + fonts.value().front() + "\"")) << run.out;
}

}  // namespace
}  // namespace kelpa::desktop
