#pragma once
// The rules behind changing the library: file names from titles, the first
// free name in a folder, and moving image references with a renamed note.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::notes {

// The lower-case ASCII file stem a title yields ("My Note!" -> "my-note");
// "untitled" when nothing usable is left.
std::string slug_from_title(std::string_view title);

// "<slug>.md" for n = 1, else "<slug>-<n>.md".
std::string candidate_note_name(std::string_view slug, unsigned long long n);

// The first free candidate name for the title in the library folder named by
// `folder_text` (the top of the library when absent or blank), creating the
// notes folder and that folder when missing. A name held by anything at all,
// a dangling link included, is taken; `own_path`, the note being renamed,
// counts as free.
Result<std::filesystem::path> unique_library_path(const std::filesystem::path& root,
                                                  const std::optional<std::string>& folder_text,
                                                  std::string_view title,
                                                  const std::optional<std::filesystem::path>& own_path = std::nullopt);

// The note's text with every "./<old stem>.assets/" turned into
// "./<new stem>.assets/"; the text unchanged when either name can't be formed
// or both are the same.
std::string rewritten_asset_markdown_paths(std::string_view text, const std::filesystem::path& old_note_path,
                                           const std::filesystem::path& new_note_path);

}  // namespace kelpa::notes
