/*
 * Checks the lifting of byte arrays on its own and then through decode_json_args, which lifts
 * before it parses. The first test compares the compacted text and the offsets of the buffers; the
 * others show that broken text around a lifted array is still refused and that buffers return to
 * the right keys.
 */
#include "commands/byte_arrays.hpp"

#include <gtest/gtest.h>

#include "commands/command_args.hpp"

namespace kelpa::commands {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Expected offsets count in the compacted text. In [[1],[2,3]] the second inner array starts at 5,
// but the first has shrunk to "[]" by then, so its buffer is found under 4.
TEST(LiftByteArrays, TakesOutOnlyArraysOfJsonByteIntegers) {
  struct Case {
    std::string text;
    std::string compacted;
    std::vector<std::pair<std::size_t, Bytes>> lifted;
  } cases[] = {
      {R"({"b":[1,2,255]})", R"({"b":[]})", {{5, {1, 2, 255}}}},
      {"{\"b\":[ 0 ,\n\t10\r, 200 ]}", R"({"b":[]})", {{5, {0, 10, 200}}}},
      {R"([[1],[2,3]])", R"([[],[]])", {{1, {1}}, {4, {2, 3}}}},
      {R"({"s":"[1,2]","b":[3]})", R"({"s":"[1,2]","b":[]})", {{17, {3}}}},
      {R"({"s":"a\"[1]\\","b":[4]})", R"({"s":"a\"[1]\\","b":[]})", {{20, {4}}}},
      // Left for the JSON parser: empty, out of range, leading zeros, signs,
      // fractions, exponents, other values, unfinished arrays.
      {R"({"e":[],"f":[ ]})", R"({"e":[],"f":[ ]})", {}},
      {R"([256])", R"([256])", {}},
      {R"([1000])", R"([1000])", {}},
      {R"([01])", R"([01])", {}},
      {R"([-1])", R"([-1])", {}},
      {R"([1.0])", R"([1.0])", {}},
      {R"([1e2])", R"([1e2])", {}},
      {R"([1,"a"])", R"([1,"a"])", {}},
      {R"([1,])", R"([1,])", {}},
      {R"([1 2])", R"([1 2])", {}},
      {R"([1,2)", R"([1,2)", {}},
      {R"("[1)", R"("[1)", {}},
  };
  for (auto& c : cases) {
    std::string text = c.text;
    const LiftedByteArrays lifted = lift_byte_arrays(text);
    EXPECT_EQ(text, c.compacted) << c.text;
    // The loop below looks up expected buffers only; the size check catches extra ones.
    EXPECT_EQ(lifted.size(), c.lifted.size()) << c.text;
    for (const auto& [offset, bytes] : c.lifted) {
      const auto found = lifted.find(offset);
      ASSERT_NE(found, lifted.end()) << c.text << " @" << offset;
      EXPECT_EQ(found->second, bytes) << c.text;
    }
  }
}

TEST(LiftByteArrays, DecodingStillJudgesTheWholeText) {
  // Texts that stay invalid after their byte arrays are taken out.
  for (const char* text : {R"({"b":[1,2])", R"({"b" [1,2]})", R"({[1]:2})", R"({"b":[1,2]}x)", R"([1,2])",
                           R"({"b":[1,2],})"}) {
    // [1,2] is sound JSON and fails only because the arguments must be one object.
    EXPECT_FALSE(decode_json_args(text).ok()) << text;
  }
  // In "mixed" the inner [2] is lifted while the outer array is left to the parser, which then
  // finds a nested array and gives OtherJson.
  auto args = decode_json_args(R"({"bytes":[137,80,78,71],"nested":{"k":[1,2]},"mixed":[1,[2]],"big":[1,256],
                                  "text":"[5]","mimeType":null})");
  ASSERT_TRUE(args.ok()) << args.error();
  auto& values = args.value();
  EXPECT_EQ(std::get<Bytes>(values["bytes"]), (Bytes{137, 80, 78, 71}));
  EXPECT_EQ(std::get<OtherJson>(values["nested"]).kind, "an object");
  EXPECT_TRUE(std::holds_alternative<OtherJson>(values["mixed"]));
  EXPECT_TRUE(std::holds_alternative<OtherJson>(values["big"]));
  EXPECT_EQ(std::get<std::string>(values["text"]), "[5]");
  EXPECT_TRUE(std::holds_alternative<std::nullptr_t>(values["mimeType"]));
}

// Both arrays are lifted, under offsets 9 and 20, so neither buffer replaces the other; the later
// field wins when the map is filled.
TEST(LiftByteArrays, RepeatedKeysKeepTheLastArray) {
  auto args = decode_json_args(R"({"bytes":[1,2],"bytes":[3]})");
  ASSERT_TRUE(args.ok());
  EXPECT_EQ(std::get<Bytes>(args.value()["bytes"]), (Bytes{3}));
}

}  // namespace
}  // namespace kelpa::commands
