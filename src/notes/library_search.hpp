#pragma once
// Full-text search over the library: every note whose title or text holds
// each word of a query, best first, read afresh from the disk on every call.

#include <cstddef>
#include <string>
#include <vector>

#include "notes/records.hpp"
#include "base/result.hpp"

namespace kelpa::notes {

// At most this many notes are answered, the best ones.
inline constexpr std::size_t kMaxSearchHits = 100;
// Only this much of each file is searched, so one huge file costs a bounded
// read and bounded memory.
inline constexpr std::size_t kMaxSearchedBytes = 4u << 20;
// Snippets per note, and the characters of each.
inline constexpr std::size_t kMaxSnippets = 3;
inline constexpr std::size_t kMaxSnippetChars = 120;

// The notes that hold every word of `query` (case folded, as plain text) in
// their title or text: those with every word in the title first, then the
// most matches, then the most recently changed. A query of white space only
// finds nothing. Folders and files that can't be read are left out.
Result<std::vector<LibrarySearchHit>> search_library_notes(const std::string& folder_path, const std::string& query);

// The same search over the library and the daily notes together, in one
// list ranked the same way; each hit says its kind ("library" or "daily").
// A day has no title of its own to match: its words are in its text (its
// first line included). A day's note summary reads as open_daily_note's:
// the date key as id, "daily" as its folder.
Result<std::vector<LibrarySearchHit>> search_notes(const std::string& folder_path, const std::string& query);

}  // namespace kelpa::notes
