#pragma once
// Finding the words of a search in a note's text: Unicode full case folding
// (so "STRASSE" finds "Straße"), plain substrings rather than patterns, and
// the lines around the matches cut into short snippets for the page.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notes/records.hpp"

namespace kelpa::notes {

// The text under Unicode full case folding, with every invalid UTF-8
// sequence folded to U+FFFD.
std::string fold_case(std::string_view text);

// The words of a query, each folded, duplicates dropped, in the order typed.
// A query of white space only has none.
std::vector<std::string> search_words(std::string_view query);

// One place where a word occurs: a byte range of the searched text, which
// always begins and ends on character boundaries.
struct WordMatch {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t word = 0;  // index into the words
};

// Every occurrence of each (folded) word in the text, ordered by where it
// begins. Occurrences of one word don't overlap; those of different words may.
std::vector<WordMatch> find_word_matches(std::string_view text, const std::vector<std::string>& words);

// Snippets for the first `max_snippets` lines that hold a match: each line
// trimmed, cut to at most `max_chars` characters around its first match (an
// ellipsis marks a cut), with the matches as UTF-16 ranges of the snippet.
std::vector<SearchSnippet> make_snippets(std::string_view text, const std::vector<WordMatch>& matches,
                                         std::size_t max_snippets, std::size_t max_chars);

// The quick first look at a file's bytes: `lowered` receives them with ASCII
// letters made lower case. True when every byte was ASCII, in which case
// full case folding of the text is exactly that lowering.
bool lower_ascii(std::string_view text, std::string& lowered);

// True when no character of the text beyond ASCII folds to ASCII ones (as
// "ß" folds to "ss" and "K" (Kelvin) to "k"). A word of ASCII alone then
// occurs in the folded text exactly where it occurs in the ASCII lowering.
bool folds_apart_from_ascii(std::string_view text);

}  // namespace kelpa::notes
