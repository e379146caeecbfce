/*
 * Tests both decoders on plain text, valid escapes and input they must refuse.
 */
#include "webview/percent_decoding.hpp"

#include <gtest/gtest.h>

namespace kelpa::webview {
namespace {

TEST(PercentDecode, DecodesEscapesAndRefusesMalformedOnes) {
  struct Case {
    const char* input;
    std::optional<std::string> expected;
  };
  // "a+b" stays as it is here, and "%C3%A9" gives the two bytes of one UTF-8 letter.
  const Case cases[] = {
      {"plain", "plain"},
      {"%2Fhome%2Fana%2Fa%20b.png", "/home/ana/a b.png"},
      {"%2e%2e%2F", "../"},
      {"caf%C3%A9", "caf\xC3\xA9"},
      {"a+b", "a+b"},
      {"%", std::nullopt},
      {"%4", std::nullopt},
      {"%zz", std::nullopt},
      {"a%00b", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(percent_decode(c.input), c.expected) << c.input;
}

TEST(QueryDecode, PlusIsASpace) {
  // A bare plus turns into a space, while an escaped one survives as a plus.
  EXPECT_EQ(query_decode("a+b%2B"), "a b+");
}

}  // namespace
}  // namespace kelpa::webview
