/*
 * Turns a note's title into a path where the note can be put. The title is reduced to a slug, the
 * folders are made, and numbered names are tried until one is free. Nothing is reserved on disk,
 * so another program can still take the name before the caller uses it.
 */
#include <sys/stat.h>

#include "base/file_status.hpp"
#include "notes/library_edit.hpp"
#include "notes/paths.hpp"
#include "base/unicode.hpp"

namespace kelpa::notes {

namespace {
bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
}  // namespace

std::string slug_from_title(std::string_view title) {
  // Every byte of a non-ASCII character is a separator, so walking bytes
  // treats each such character as one separator run, as walking characters
  // would.
  const std::string trimmed = trim_white_space(title);
  std::string slug;
  bool pending_separator = false;
  for (const char c : trimmed) {
    if (!is_ascii_alnum(c)) {
      // The dash is only remembered here and written before the next kept character, so none
      // starts or ends a slug: "--a  b!" gives "a-b".
      pending_separator = !slug.empty();
      continue;
    }
    if (pending_separator) slug += '-';
    pending_separator = false;
    slug += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return slug.empty() ? "untitled" : slug;
}

std::string candidate_note_name(std::string_view slug, unsigned long long n) {
  std::string name(slug);
  if (n > 1) name += "-" + std::to_string(n);
  return name + ".md";
}

Result<fs::path> unique_library_path(const fs::path& root, const std::optional<std::string>& folder_text,
                                     std::string_view title, const std::optional<fs::path>& own_path) {
  const fs::path notes_folder = notes_folder_of(root);
  if (Status made = ensure_dir(notes_folder); !made) return std::move(made).take_error();
  fs::path folder = notes_folder;
  if (folder_text && !is_blank(*folder_text)) {
    auto relative = creatable_library_directory(notes_folder, *folder_text);
    if (!relative) return std::move(relative).take_error();
    folder /= relative.value();
    if (Status made = ensure_dir(folder); !made) return std::move(made).take_error();
  }
  const std::string slug = slug_from_title(title);
  for (unsigned long long n = 1;; ++n) {
    fs::path candidate = folder / candidate_note_name(slug, n);
    // With plan.md and plan-2.md held, "Plan" gives plan-3.md. When own_path is plan-2.md, the
    // search stops there.
    if (!name_is_held(candidate) || (own_path && candidate == *own_path)) return candidate;
  }
}

}  // namespace kelpa::notes
