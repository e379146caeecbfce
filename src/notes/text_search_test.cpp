/*
 * Checks text search from query to snippet: the query becomes folded words, their byte ranges are
 * found in the original text, and those become snippets with UTF-16 ranges. Two helpers turn
 * results back into text with brackets round each match, so that a table row states its result as
 * one readable string and a misplaced range shows as a marker no row expects. The last tests
 * compare the ASCII shortcuts with full folding.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/utf8.hpp"
#include "notes/text_search.hpp"

namespace kelpa::notes {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The text with each match of the query in brackets: "[Straße] and more".
std::string marked_matches(const std::string& text, const std::string& query) {
  const auto matches = find_word_matches(text, search_words(query));
  std::string out;
  std::size_t at = 0;
  for (const auto& m : matches) {
    // Relies on matches being ordered by begin: at is the end of the last one copied, so a smaller
    // begin means an overlap. Searching "Straße" for "s", both letters of the folded "ss" point at
    // the one "ß"; reporting it twice would print this marker.
    if (m.begin < at) {
      out += "<overlap>";
      continue;
    }
    out += text.substr(at, m.begin - at) + "[" + text.substr(m.begin, m.end - m.begin) + "]";
    at = m.end;
  }
  return out + text.substr(at);
}

// The snippet with its ranges in brackets, counting UTF-16 code units as the
// page does, and a check that every range lies on character boundaries.
std::string marked_snippet(const SearchSnippet& snippet) {
  // Indexed by UTF-16 unit: "a😀b" gives 0, 1, npos, 5, 6, because the emoji takes four bytes but
  // two units.
  std::vector<std::size_t> byte_at_unit;  // byte offset of each UTF-16 unit boundary
  for (std::size_t i = 0; i < snippet.text.size();) {
    const DecodedChar d = decode_utf8_at(snippet.text, i);
    byte_at_unit.push_back(i);
    if (d.code_point >= 0x10000) byte_at_unit.push_back(std::string::npos);  // inside a surrogate pair
    i += d.length;
  }
  // The end of the text is a boundary too; without it a range reaching the last character would
  // have no byte offset.
  byte_at_unit.push_back(snippet.text.size());
  std::string out;
  std::size_t at = 0;
  for (const auto& range : snippet.matches) {
    // Tested before any lookup: the last valid index is the text's length in units, and start
    // below end then keeps start in bounds as well.
    if (range.end > byte_at_unit.size() - 1 || range.start >= range.end) return "<bad range>";
    const std::size_t begin = byte_at_unit[range.start];
    const std::size_t end = byte_at_unit[range.end];
    // An edge at npos would split a surrogate pair; begin before at means overlapping or unordered
    // ranges. Ranges that only touch pass.
    if (begin == std::string::npos || end == std::string::npos || begin < at) return "<bad range>";
    out += snippet.text.substr(at, begin - at) + "[" + snippet.text.substr(begin, end - begin) + "]";
    at = end;
  }
  return out + snippet.text.substr(at);
}

TEST(SearchWords, AreFoldedSplitOnUnicodeWhiteSpaceAndUnique) {
  const struct {
    const char* query;
    std::vector<std::string> words;
  } cases[] = {
      {"", {}},
      {"   \t\n ", {}},
      {"\xE2\x80\x83\xC2\xA0", {}},  // em space, no-break space: white space only
      {"Invoice", {"invoice"}},
      {"  STRASSE  ", {"strasse"}},
      {"Straße", {"strasse"}},
      {"ΣΟΦΙΑ σοφια", {"σοφια"}},
      {"plan\xE2\x80\x83review PLAN", {"plan", "review"}},
      {"a.b* (c)", {"a.b*", "(c)"}},  // plain text, never a pattern
  };
  for (const auto& c : cases) EXPECT_EQ(search_words(c.query), c.words) << c.query;
}

// Ranges must refer to the original bytes although folding changes lengths: the ligature in "ﬁle"
// is three bytes that fold to the two letters "fi", and the mark still has to cover all of it.
TEST(FindWordMatches, FoldsCaseBeyondAsciiAndMarksTheOriginalText) {
  const struct {
    const char* text;
    const char* query;
    const char* marked;
  } cases[] = {
      {"Invoice due", "invoice", "[Invoice] due"},
      {"the INVOICE", "Invoice", "the [INVOICE]"},
      {"Große Straße", "STRASSE", "Große [Straße]"},
      {"GROSSE strasse", "straße", "GROSSE [strasse]"},
      {"ΣΟΦΙΑ and σοφία", "Σοφία", "ΣΟΦΙΑ and [σοφία]"},  // accents are not folded away
      {"Ünïcödé ÜNÏCÖDÉ", "ünïcödé", "[Ünïcödé] [ÜNÏCÖDÉ]"},
      {"ﬁle and FILE", "file", "[ﬁle] and [FILE]"},  // a ligature folds to its letters
      {"Straße", "s", "[S]tra[ß]e"},                    // one "s" of "ss" marks the whole "ß"
      {"KELVIN \xE2\x84\xAA", "k", "[K]ELVIN [\xE2\x84\xAA]"},
      {"word\nword", "word", "[word]\n[word]"},  // at the start and end of lines
      {"aaaa", "aa", "[aa][aa]"},               // one word's matches never overlap
      {"a.b*c a+b", "a.b*", "[a.b*]c a+b"},     // plain text
      {"nothing here", "zebra", "nothing here"},
      {"emoji 😀 Invoice", "invoice", "emoji 😀 [Invoice]"},
      {"bad \xFF byte invoice", "invoice", "bad \xFF byte [invoice]"},
  };
  for (const auto& c : cases) EXPECT_EQ(marked_matches(c.text, c.query), c.marked) << c.text << " / " << c.query;
}

TEST(FindWordMatches, FindsEveryWordInTextOrderWithItsIndex) {
  const std::string text = "beta alpha\nalpha";
  const auto matches = find_word_matches(text, search_words("alpha beta"));
  ASSERT_EQ(matches.size(), 3u);
  // "beta" is typed second, so its word index is 1 although it comes first in the text. The bytes
  // run beta 0 to 4, alpha 5 to 10, and the second alpha from 11.
  EXPECT_EQ(matches[0].begin, 0u);
  EXPECT_EQ(matches[0].word, 1u);
  EXPECT_EQ(matches[1].begin, 5u);
  EXPECT_EQ(matches[1].word, 0u);
  EXPECT_EQ(matches[2].begin, 11u);
  EXPECT_THAT(find_word_matches("", search_words("alpha")), IsEmpty());
  EXPECT_THAT(find_word_matches("alpha", search_words("   ")), IsEmpty());
}

std::vector<std::string> snippets_of(const std::string& text, const std::string& query, std::size_t max_snippets,
                                     std::size_t max_chars) {
  std::vector<std::string> out;
  for (const auto& snippet : make_snippets(text, find_word_matches(text, search_words(query)), max_snippets,
                                           max_chars)) {
    out.push_back(std::to_string(snippet.line) + ": " + marked_snippet(snippet));
  }
  return out;
}

// The ellipses count towards the bound: with max_chars 14, "…ij target kl…" is 1 + 2 + 1 + 6 + 1 +
// 2 + 1 = 14 characters. In "😀😀 Straße 😀" the match is units 5 to 11, since each emoji counts two.
TEST(MakeSnippets, OneTrimmedLinePerMatchedLineWithExactRanges) {
  const struct {
    const char* text;
    const char* query;
    std::size_t max_snippets;
    std::size_t max_chars;
    std::vector<std::string> snippets;
  } cases[] = {
      {"# Title\n\n  Pay the invoice today\r\nno\ninvoice", "invoice", 3, 120,
       {"3: Pay the [invoice] today", "5: [invoice]"}},
      {"a x\nb x\nc x\nd x", "x", 2, 120, {"1: a [x]", "2: b [x]"}},
      {"Große Straße und STRASSE", "strasse", 3, 120, {"1: Große [Straße] und [STRASSE]"}},
      {"in invoice", "invoice in", 3, 120, {"1: [in] [invoice]"}},  // overlapping words show as one mark
      // Cut lines keep the first match a quarter in, with an ellipsis at each cut.
      {"0123456789abcdefghij target klmnopqrstuvwxyz", "target", 3, 14, {"1: …ij [target] kl…"}},
      {"target 0123456789abcdefghij", "target", 3, 10, {"1: [target] 0…"}},
      {"0123456789abcdefghij target", "target", 3, 10, {"1: …j [target]"}},
      // UTF-16 ranges: letters beyond the basic plane take two units.
      {"😀😀 Straße 😀", "strasse", 3, 120, {"1: 😀😀 [Straße] 😀"}},
      {"ÄÖÜäöü😀ÄÖÜäöü😀 straße ÄÖÜäöü😀ÄÖÜäöü😀", "STRASSE", 3, 12, {"1: …😀 [straße] Ä…"}},
      {"bad \xFF line invoice", "invoice", 3, 120, {"1: bad \xEF\xBF\xBD line [invoice]"}},
      {"no match", "zebra", 3, 120, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(snippets_of(c.text, c.query, c.max_snippets, c.max_chars), c.snippets) << c.text;
  }
}

TEST(MakeSnippets, NeverLongerThanTheBoundAndAlwaysValidUtf8) {
  std::string line;
  for (int i = 0; i < 400; ++i) line += (i % 3 ? "ä" : "😀");
  // The second line opens with a lead byte lacking its continuation and ends in a truncated
  // sequence, so both must be replaced for the snippet to be valid UTF-8.
  const std::string text = line + " needle " + line + "\n\xC3 needle \xE2\x82";
  // A bound of 3 is shorter than the six letters of the match itself, so any range kept must be
  // clipped to the snippet.
  for (std::size_t max_chars : {3u, 10u, 57u, 120u}) {
    const auto snippets = make_snippets(text, find_word_matches(text, search_words("NEEDLE")), 3, max_chars);
    ASSERT_EQ(snippets.size(), 2u);
    for (const auto& snippet : snippets) {
      std::size_t chars = 0;
      for (std::size_t i = 0; i < snippet.text.size(); i += decode_utf8_at(snippet.text, i).length) ++chars;
      EXPECT_LE(chars, max_chars);
      EXPECT_TRUE(is_valid_utf8(snippet.text));
      EXPECT_NE(marked_snippet(snippet), "<bad range>") << snippet.text;
    }
  }
}

TEST(LowerAscii, LowersLettersOnlyAndTellsWhetherAllWasAscii) {
  std::string lowered;
  // @, [, ` and { are the ASCII neighbours of A, Z, a and z, so a range check off by one would
  // change one of them.
  EXPECT_TRUE(lower_ascii("AZaz@[`{09 Invoice", lowered));
  EXPECT_EQ(lowered, "azaz@[`{09 invoice");
  EXPECT_EQ(lowered, fold_case("AZaz@[`{09 Invoice"));
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x9F
  // escape.
  EXPECT_FALSE(lower_ascii("Stra\xC3\x9F" "E", lowered));
  EXPECT_EQ(lowered, "stra\xC3\x9F" "e");
  // lowered still holds the previous result here, so empty input has to clear it.
  EXPECT_TRUE(lower_ascii("", lowered));
  EXPECT_EQ(lowered, "");
}

TEST(LowerAscii, EightBytesAtATimeAgreeWithOneAtATimeForEveryByteAndPlace) {
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  // Byte b sits at index shift + b, so shifts 0 to 7 put it at each place of an eight-byte word.
  // The total length, 383 + shift, also runs through every remainder modulo 8.
  for (std::size_t shift = 0; shift < 9; ++shift) {
    const std::string text = std::string(shift, 'Q') + every + every.substr(0, 127);
    std::string expected;
    for (char c : text) expected += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    std::string lowered;
    EXPECT_FALSE(lower_ascii(text, lowered));
    EXPECT_EQ(lowered, expected) << shift;
    // ASCII only, in every position of an eight-byte word.
    const std::string ascii = std::string(shift, 'Q') + every.substr(0, 128);
    EXPECT_TRUE(lower_ascii(ascii, lowered)) << shift;
    EXPECT_EQ(lowered, fold_case(ascii)) << shift;
    EXPECT_FALSE(lower_ascii(ascii + "\x80", lowered)) << shift;
  }
}

TEST(FoldsApartFromAscii, KnowsEveryCharacterBeyondAsciiThatFoldsToAscii) {
  for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
    // Surrogates have no valid UTF-8 form.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string text;
    if (c < 0x800) {
      text = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
      text = {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    } else {
      text = {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
    const std::string folded = fold_case(text);
    // In UTF-8 every byte of a character beyond ASCII is at least 0x80, so a lower byte in the
    // folded text is an ASCII character.
    const bool has_ascii =
        std::any_of(folded.begin(), folded.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    // The ASCII around the character must not sway the answer.
    ASSERT_EQ(folds_apart_from_ascii("x " + text + " y"), !has_ascii) << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_TRUE(folds_apart_from_ascii("plain \xFF bytes"));
}

}  // namespace
}  // namespace kelpa::notes
