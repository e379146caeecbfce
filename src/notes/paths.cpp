/*
 * Turns notebook paths and page texts into checked folders, ids and titles, and creates the
 * folders they need. Text from the page goes through checked_library_parts, which refuses ".." and
 * NUL before a relative path is built. Paths of existing records go the other way: relative_below
 * takes off the notes folder and non_empty_path_string makes the rest into text. Failures travel
 * as Result or Status values with a message, while updated_at_ms and the title functions fall back
 * to 0 or "Untitled".
 */
#include "notes/paths.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "base/file_status.hpp"
#include "base/os_error.hpp"
#include "notes/note_file.hpp"
#include "notes/path_parts.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"

namespace kelpa::notes {

namespace {

// mkdir -p: 0 on success (an existing folder counts), otherwise the errno of
// the first mkdir that failed for a reason other than a missing parent.
int make_directories(const fs::path& folder) {
  if (folder.empty()) return 0;
  if (::mkdir(folder.c_str(), 0777) == 0) return 0;
  // Copied at once, since the folder check that follows may overwrite errno.
  int error = errno;
  // Only a missing parent is worth recursing for. Other failures are final unless the folder is
  // already there, so a plain file in the way reports EEXIST.
  if (error != ENOENT) return is_existing_folder(folder) ? 0 : error;

  // Each call drops one name, so the recursion ends at the empty path or at the root, which has no
  // parent. For "a/b" with "a" missing, "a" is made first and then "a/b" is tried again.
  const auto parent = parent_folder(folder);
  if (!parent) return error;
  if (const int parent_error = make_directories(*parent); parent_error != 0) return parent_error;

  if (::mkdir(folder.c_str(), 0777) == 0) return 0;
  error = errno;
  // Another process may have made the folder since the first attempt, so an existing one still
  // counts as success.
  return is_existing_folder(folder) ? 0 : error;
}

// Splits a folder or note text from the page into checked components.
Result<PathParts> checked_library_parts(const std::string& text, const char* empty_message,
                                        const char* invalid_message) {
  if (has_nul(text)) return fail(invalid_message);
  PathParts parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    std::string name = text.substr(start, end - start);
    start = end + 1;
    // Leading, trailing and doubled slashes give blank names that drop out here, so "/a//b/"
    // becomes "a" and "b" and the result is relative.
    if (is_blank(name)) continue;
    if (name == "..") return fail(invalid_message);
    // A "." is refused only while no name has been kept: "./a" fails, but "a/./b" becomes "a/b".
    if (name == ".") {
      if (parts.names.empty()) return fail(invalid_message);
      continue;
    }
    parts.names.push_back(std::move(name));
  }
  if (parts.names.empty()) return fail(empty_message);
  return parts;
}

Result<fs::path> relative_below(const fs::path& base, const fs::path& path, const char* message) {
  auto rest = strip_path_prefix(base, path);
  if (!rest) return fail(message);
  return *rest;
}

Result<std::string> non_empty_path_string(const fs::path& relative, const char* message) {
  // A path equal to the base folder arrives here empty, so the base itself gets an error instead
  // of an empty id.
  std::string text = normalize_path_string(relative);
  if (text.empty()) return fail(message);
  return text;
}

}  // namespace

Result<fs::path> normalize_notebook_root(const std::string& folder_path) {
  // Checked before anything is made: the system calls would stop at the NUL and create a folder
  // under the shortened name.
  if (has_nul(folder_path)) return os_error("Couldn't resolve the notebook folder: ", EINVAL);
  const std::string trimmed = trim_white_space(folder_path);
  if (trimmed.empty()) return fail("Choose a notebook folder before opening notes.");
  // realpath fails on a path that doesn't exist, so the folder has to be created first.
  if (const int error = make_directories(trimmed); error != 0) {
    return os_error("Couldn't create the notebook folder: ", error);
  }
  // With a null buffer realpath allocates its result with malloc, so free must release it.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(trimmed.c_str(), nullptr), &std::free);
  if (!resolved) return os_error("Couldn't resolve the notebook folder: ", errno);
  return fs::path(resolved.get());
}

Status ensure_dir(const fs::path& folder) {
  if (const int error = make_directories(folder); error != 0) {
    return os_error("Couldn't prepare the folder: ", error);
  }
  return ok_status();
}

Millis updated_at_ms(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return 0;
  return modified_ms(info);
}

Result<std::string> load_text(const fs::path& path) {
  auto text = read_note_file(path);
  if (!text) return text;
  if (!is_valid_utf8(text.value())) return fail("Couldn't read the note: " + std::string(kInvalidUtf8));
  return text;
}

std::string title_from_path(const fs::path& path) {
  const auto stem = file_stem_of(path);
  if (!stem || !is_valid_utf8(*stem)) return "Untitled";
  std::string spaced = *stem;
  // Only hyphens become spaces; underscores stay. A stem of nothing but hyphens yields no pieces
  // and ends as "Untitled".
  for (char& c : spaced) {
    if (c == '-') c = ' ';
  }
  std::string title;
  for (const std::string& piece : split_white_space(spaced)) {
    if (!title.empty()) title += ' ';
    title += upper_first(piece);
  }
  return title.empty() ? "Untitled" : title;
}

std::string join_library_text(std::string_view prefix, std::string_view name) {
  std::string text;
  text.reserve(prefix.size() + 1 + name.size());
  text.append(prefix);
  if (!prefix.empty()) text += '/';
  text.append(name);
  return text;
}

std::string title_from_note_name(std::string_view file_name) {
  // Plain names (ASCII letters, digits, "-", "_", " " and inner dots, ending
  // in ".md") take a direct path; anything else takes the general rules.
  const bool md = file_name.size() > 3 && file_name.ends_with(".md");
  const std::string_view stem = md ? file_name.substr(0, file_name.size() - 3) : std::string_view();
  // The length test in `md` leaves at least one character in the stem, so front() is valid only
  // because `md` is tested first. The loop below repeats the rules of title_from_path for these
  // names, so a change to one has to be made in both.
  const bool plain = md && stem.front() != '.' && std::all_of(stem.begin(), stem.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == ' ' || c == '.';
  });
  if (!plain) return title_from_path(fs::path(std::string(file_name)));
  std::string title;
  title.reserve(stem.size());
  bool at_word_start = true;
  for (const char c : stem) {
    if (c == '-' || c == ' ') {
      at_word_start = true;
      continue;
    }
    // The space is written when the next word starts, not when a separator is seen, so runs of
    // hyphens and stray ones at either end add nothing: "ab--cd" gives "Ab Cd".
    if (at_word_start && !title.empty()) title += ' ';
    title += at_word_start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    at_word_start = false;
  }
  return title.empty() ? "Untitled" : title;
}

std::string normalize_path_string(const fs::path& path) {
  std::string text;
  for (const std::string& name : split_path(path.native()).names) {
    if (name == "." || name == ".." || !is_valid_utf8(name)) continue;
    if (!text.empty()) text += '/';
    text += name;
  }
  return text;
}

Result<fs::path> note_assets_directory(const fs::path& note_path) {
  const auto folder = parent_folder(note_path);
  if (!folder) return fail("kelpa couldn't find that note folder.");
  const auto stem = file_stem_of(note_path);
  if (!stem || stem->empty() || !is_valid_utf8(*stem)) {
    return fail("kelpa couldn't name that note attachment folder.");
  }
  // For a bare "plan.md" the folder is empty and the result is "plan.assets"; ".md" has no
  // extension, so it gives ".md.assets".
  return *folder / (*stem + ".assets");
}

Result<std::string> library_note_id(const fs::path& notes_folder, const fs::path& note_path) {
  auto relative = relative_below(notes_folder, note_path, "kelpa couldn't map that note into your notes folder.");
  if (!relative) return std::move(relative).take_error();
  fs::path id_path = relative.value();
  if (extension_of(id_path) == "md") {
    PathParts parts = split_path(id_path.native());
    std::string& last = parts.names.back();
    // An "md" extension needs a character before its dot, so `names` isn't empty and at least one
    // character remains. "x.md.md" loses one ending and becomes "x.md".
    last.resize(last.size() - 3);
    id_path = join_parts(parts);
  }
  return non_empty_path_string(id_path, "kelpa couldn't read that note path.");
}

Result<std::string> library_relative_path(const fs::path& notes_folder, const fs::path& note_path) {
  auto relative = relative_below(notes_folder, note_path, "kelpa couldn't map that note into your notes folder.");
  if (!relative) return std::move(relative).take_error();
  return non_empty_path_string(relative.value(), "kelpa couldn't read that note path.");
}

Result<std::string> library_folder_id(const fs::path& notes_folder, const fs::path& folder_path) {
  auto relative =
      relative_below(notes_folder, folder_path, "kelpa couldn't map that folder into your notes folder.");
  if (!relative) return std::move(relative).take_error();
  return non_empty_path_string(relative.value(), "kelpa couldn't read that folder path.");
}

Result<fs::path> normalize_library_directory_relative_path(const std::string& text) {
  auto parts = checked_library_parts(text, "Choose a folder name before creating it.", "That folder path is invalid.");
  if (!parts) return std::move(parts).take_error();
  return join_parts(parts.value());
}

Result<fs::path> normalize_library_note_relative_path(const std::string& text) {
  auto parts = checked_library_parts(text, "Choose a note before trying to open it.", "That note path is invalid.");
  if (!parts) return std::move(parts).take_error();
  PathParts& checked = parts.value();
  // The comparison is exact: "Plan.MD" becomes "Plan.MD.md", and "release-1.2", whose extension is
  // "2", becomes "release-1.2.md". back() is valid because checked_library_parts fails rather than
  // return no names.
  if (extension_of(join_parts(checked)) != "md") checked.names.back() += ".md";
  return join_parts(checked);
}

Result<fs::path> creatable_library_directory(const fs::path& notes_folder, const std::string& text) {
  auto parts = checked_library_parts(text, "Choose a folder name before creating it.", "That folder path is invalid.");
  if (!parts) return std::move(parts).take_error();
  fs::path relative;
  // Walks down in step with `relative`, so each name is looked up inside the folder chosen so far.
  // Nothing is created here.
  fs::path folder = notes_folder;
  for (const std::string& name : parts.value().names) {
    std::string kept = name;
    if (!is_existing_folder(folder / name)) {
      kept = trim_white_space(name);
      // Trimming can turn " .. " into "..", which checked_library_parts let through as an ordinary
      // name, so the test is repeated.
      if (kept == "." || kept == "..") return fail("That folder path is invalid.");
    }
    relative /= kept;
    folder /= kept;
  }
  return relative;
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

fs::path notes_folder_of(const fs::path& root) { return root / std::string(kNotesFolder); }

bool is_note_file_name(std::string_view name) { return name.size() > 3 && name.ends_with(".md"); }

bool has_md_extension(const fs::path& path) {
  // A NUL would cut the path short at the system call, naming another file.
  if (path.native().find('\0') != std::string::npos) return false;
  // file_name_of ignores trailing slashes, so "plan.md/" passes.
  const auto name = file_name_of(path);
  return name && is_note_file_name(*name);
}

std::string path_text(const fs::path& path) { return valid_utf8_or_replaced(path.native()); }

}  // namespace kelpa::notes
