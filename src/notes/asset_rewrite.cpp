/*
 * Updates a note's text when its path changes, so that links into its asset folder use the new
 * folder name. If either name can't be formed, or both are equal, the text comes back unchanged.
 */
#include "notes/library_edit.hpp"
#include "notes/paths.hpp"
#include "base/utf8.hpp"

namespace kelpa::notes {

namespace {
// The asset folder's own name ("plan.assets"), when it can be formed.
std::optional<std::string> asset_folder_name(const fs::path& note_path) {
  auto folder = note_assets_directory(note_path);
  if (!folder) return std::nullopt;
  const std::string name = folder.value().filename().native();
  if (name.empty() || !is_valid_utf8(name)) return std::nullopt;
  return name;
}
}  // namespace

std::string rewritten_asset_markdown_paths(std::string_view text, const fs::path& old_note_path,
                                           const fs::path& new_note_path) {
  const auto old_name = asset_folder_name(old_note_path);
  const auto new_name = asset_folder_name(new_note_path);
  if (!old_name || !new_name || *old_name == *new_name) return std::string(text);

  const std::string from = "./" + *old_name + "/";
  const std::string to = "./" + *new_name + "/";
  std::string rewritten;
  rewritten.reserve(text.size());
  std::size_t start = 0;
  for (std::size_t hit = text.find(from); hit != std::string_view::npos; hit = text.find(from, start)) {
    rewritten.append(text.substr(start, hit - start));
    rewritten += to;
    // The search goes on in the original text after the match, so an inserted name is never
    // matched again.
    start = hit + from.size();
  }
  rewritten.append(text.substr(start));
  return rewritten;
}

}  // namespace kelpa::notes
