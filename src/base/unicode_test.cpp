/*
 * Pins the white-space and upper-casing rules on UTF-8 literals. Trimming, blankness and splitting
 * are tried with Unicode spaces as well as ASCII ones, since all three must agree on what white
 * space is.
 */
#include "base/unicode.hpp"

#include <gtest/gtest.h>

namespace kelpa {
namespace {

TEST(UnicodeTest, TrimsEveryKindOfWhiteSpaceButNothingElse) {
  struct Case {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"  plain  ", "plain"},
      {"\t\n\r\v\f x \n", "x"},
      {"\u00A0\u2003\u3000wide\u2028\u0085", "wide"},  // NBSP, em space, ideographic, line sep., NEL
      {"\u200Bzero width\u200B", "\u200Bzero width\u200B"},  // U+200B is not White_Space
      {"a  b", "a  b"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

TEST(UnicodeTest, BlankMeansOnlyWhiteSpace) {
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank("  \n\t\u00A0"));
  EXPECT_FALSE(is_blank("  x "));
  EXPECT_FALSE(is_blank("\xFF"));  // an invalid byte is content, not space
}

TEST(UnicodeTest, SplitsAtRunsOfWhiteSpace) {
  EXPECT_EQ(split_white_space("  a \u2003 b\tc  "), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(split_white_space(" \n ").empty());
}

// The first character is a code point, not a byte: "𐐨" takes four bytes and is replaced whole. The
// result may be longer than the input, as "ŉ" becomes two characters, and the second "ß" of
// "ßtraße" stays as it was.
TEST(UnicodeTest, UpperCasesOnlyTheFirstCharacterWithItsFullMapping) {
  struct Case {
    const char* piece;
    const char* expected;
  } cases[] = {
      {"note", "Note"}, {"iOS", "IOS"},     {"ßtraße", "SStraße"}, {"ǆemal", "Ǆemal"},
      {"élan", "Élan"}, {"ŉ", "\u02BCN"},   {"2024", "2024"},      {"", ""},
      {"ﬁsh", "FIsh"}, {"𐐨x", "𐐀x"},
  };
  for (const auto& c : cases) EXPECT_EQ(upper_first(c.piece), c.expected) << c.piece;
}

}  // namespace
}  // namespace kelpa
