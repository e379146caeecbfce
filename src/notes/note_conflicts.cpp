/*
 * Finds the conflict copies that lie beside notes and carries out the user's choice for one of
 * them. Listing goes through the daily folder, the top of the library and then its folders.
 * Opening and resolving run that listing again and go on only with a pair it contains. Resolving
 * writes the chosen text first and unlinks the copy last, so a failure before that point leaves
 * the copy where it was.
 */
#include "notes/note_conflicts.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "base/os_error.hpp"
#include "base/utf8.hpp"
#include "notes/atomic_write.hpp"
#include "notes/conflict_names.hpp"
#include "notes/date_key.hpp"
#include "notes/library_scan.hpp"
#include "notes/note_version.hpp"
#include "notes/path_parts.hpp"
#include "notes/paths.hpp"

namespace kelpa::notes {

namespace {

// Closes the directory on every way out of names_in, an exception included. unique_ptr does not
// call it for a null pointer, so a failed opendir needs no special care.
struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// The names in a folder, or none when it cannot be read.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) names.emplace_back(entry->d_name);
  // readdir promises no order, so sorting keeps the listing the same from one call to the next.
  // The names include "." and ".."; both callers check is_plain_file before they give a name out.
  std::sort(names.begin(), names.end());
  return names;
}

// stat follows symbolic links, so a link to a regular file counts as one. A path that cannot be
// examined counts as not plain.
bool is_plain_file(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The copies in one folder whose note is in that folder too.
void collect_in_folder(const fs::path& folder, const std::string& kind, const std::string& library_prefix,
                       std::vector<NoteConflict>& out) {
  for (const auto& name : names_in(folder)) {
    const auto conflict = conflict_name_of(name);
    // A copy left out here can be neither opened nor resolved, because both look the pair up in
    // this listing.
    if (!conflict || !is_valid_utf8(name)) continue;
    const fs::path note = folder / conflict->note_file_name;
    if (!is_plain_file(note) || !is_plain_file(folder / name)) continue;
    NoteConflict found;
    found.note_path = path_text(note);
    found.conflict_path = path_text(folder / name);
    found.tool = std::string(conflict_tool_name(conflict->tool));
    found.kind = kind;
    // Cuts three characters for ".md", so "plan.md" becomes "plan". This relies on note_file_name
    // ending that way.
    const std::string stem = conflict->note_file_name.substr(0, conflict->note_file_name.size() - 3);
    // A day is known by its stem alone, "2026-12-16", while a library note's id carries its
    // folder, "projects/plan".
    found.note_id = kind == "daily" ? stem : join_library_text(library_prefix, stem);
    out.push_back(std::move(found));
  }
}

// A name for the copy kept as a note of its own that nothing has yet:
// "plan (other version).md", then "plan (other version 2).md", ...
Result<fs::path> write_as_new_note(const fs::path& folder, const std::string& stem, const std::string& text) {
  // A day's copy is kept in the notes folder rather than where it lies, so the copy's existence
  // does not prove that the target folder exists.
  if (auto prepared = ensure_dir(folder); !prepared) return std::move(prepared).take_error();
  for (unsigned n = 1; n < 1000; ++n) {
    const std::string name = stem + " (other version" + (n > 1 ? " " + std::to_string(n) : std::string()) + ").md";
    // The creation itself reports whether the name is taken, which leaves no gap between checking
    // and writing. EEXIST moves on to the next number, up to 999; another error ends the search.
    const int error = create_new_file(folder / name, text);
    if (error == 0) return folder / name;
    if (error != EEXIST) return os_error("Couldn't keep the other version as a note: ", error);
  }
  return fail("Couldn't keep the other version as a note: too many copies.");
}

// The pair, when list_note_conflicts gives it out: only such a pair may be
// read or resolved, so no path from outside can name another file to read,
// delete or overwrite.
Result<NoteConflict> listed_conflict(const std::string& folder_path, const std::string& note_path,
                                     const std::string& conflict_path) {
  // The notebook is listed afresh on each call, so the pair is checked against what is on disk
  // now. Paths are compared as exact text: another spelling of the same file does not match.
  auto listed = list_note_conflicts(folder_path);
  if (!listed) return std::move(listed).take_error();
  for (auto& conflict : listed.value()) {
    if (conflict.note_path == note_path && conflict.conflict_path == conflict_path) return std::move(conflict);
  }
  return fail("That other version is no longer beside its note.");
}

}  // namespace

Result<std::string> open_note_conflict(const std::string& folder_path, const std::string& note_path,
                                       const std::string& conflict_path) {
  auto pair = listed_conflict(folder_path, note_path, conflict_path);
  if (!pair) return std::move(pair).take_error();
  return load_text(fs::path(conflict_path));
}

std::vector<std::string> other_versions_of(const fs::path& note_path) {
  std::vector<std::string> found;
  const auto folder = parent_folder(note_path);
  const auto note_name = file_name_of(note_path);
  if (!folder || !note_name) return found;
  for (const auto& name : names_in(*folder)) {
    const auto conflict = conflict_name_of(name);
    // Unlike collect_in_folder, this does not ask whether the note itself exists or whether the
    // copy's name is valid UTF-8.
    if (conflict && conflict->note_file_name == *note_name && is_plain_file(*folder / name)) {
      found.push_back(path_text(*folder / name));
    }
  }
  return found;
}

Result<std::vector<NoteConflict>> list_note_conflicts(const std::string& folder_path) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  std::vector<NoteConflict> conflicts;
  collect_in_folder(root.value() / kDailyFolder, "daily", "", conflicts);
  const fs::path notes_folder = notes_folder_of(root.value());
  collect_in_folder(notes_folder, "library", "", conflicts);
  std::vector<FolderSummary> folders;
  // A failed scan fails the whole listing, and with it opening and resolving, whereas a folder
  // that names_in cannot open just adds nothing.
  if (Status scanned = collect_library_folders(notes_folder, notes_folder, folders); !scanned) {
    return std::move(scanned).take_error();
  }
  for (const auto& folder : folders) {
    collect_in_folder(notes_folder / folder.relative_path, "library", folder.relative_path, conflicts);
  }
  return conflicts;
}

std::optional<ConflictChoice> conflict_choice_named(std::string_view name) {
  if (name == "keepNote") return ConflictChoice::keep_note;
  if (name == "takeOther") return ConflictChoice::take_other;
  if (name == "useText") return ConflictChoice::use_text;
  if (name == "keepAsNote") return ConflictChoice::keep_as_note;
  return std::nullopt;
}

Result<ResolvedConflict> resolve_note_conflict(const std::string& folder_path, const std::string& note_path,
                                               const std::string& conflict_path, ConflictChoice choice,
                                               const std::optional<std::string>& content,
                                               const std::optional<std::string>& base_version) {
  auto pair = listed_conflict(folder_path, note_path, conflict_path);
  if (!pair) return std::move(pair).take_error();
  // Checked before a file is touched. Only missing text is refused; an empty string is accepted as
  // the merged text.
  if (choice == ConflictChoice::use_text && !content) return fail("kelpa needs the merged text to save.");

  const fs::path note(note_path);
  const fs::path copy(conflict_path);
  ResolvedConflict resolved;
  resolved.note_path = note_path;

  if (choice == ConflictChoice::take_other || choice == ConflictChoice::use_text) {
    std::string text;
    if (choice == ConflictChoice::use_text) {
      text = *content;
    } else {
      auto other = load_text(copy);
      if (!other) return std::move(other).take_error();
      text = std::move(other).value();
    }
    // Flushed to disk and renamed over the note, the folder synced, before
    // the copy goes.
    auto written = atomic_write_checked(note, text, base_version);
    if (!written) return std::move(written).take_error();
    // The write can also decline without an error, when the note no longer matches base_version.
    // Returning here keeps the copy for a second look.
    if (!written.value().replaced) return fail("The note changed meanwhile: look at it again before choosing.");
  } else if (choice == ConflictChoice::keep_as_note) {
    // The note is not written in this branch, so base_version plays no part.
    auto other = load_text(copy);
    if (!other) return std::move(other).take_error();
    const auto stem = file_stem_of(note).value_or("note");
    const auto folder = parent_folder(note).value_or(fs::path());
    // A day's other version goes where the library lists it.
    const auto root = normalize_notebook_root(folder_path);
    const fs::path target_folder =
        pair.value().kind == "daily" && root ? notes_folder_of(root.value()) : folder;
    // The stem comes from the note, not the copy, so the sync tool's suffix does not end up in the
    // new name.
    auto kept = write_as_new_note(target_folder, stem, other.value());
    if (!kept) return std::move(kept).take_error();
    // Set for this choice alone; for the others kept_as stays empty.
    resolved.kept_as = path_text(kept.value());
  }

  // A copy that is already gone is the state wanted, so ENOENT counts as success. After another
  // error, text written above stays in place.
  if (::unlink(copy.c_str()) != 0 && errno != ENOENT) {
    return os_error("Couldn't delete the other version: ", errno);
  }
  // The removal is an entry in the folder, so the folder has to be synced for it to last through a
  // crash.
  if (const auto folder = parent_folder(copy)) sync_folder(*folder);
  // Read after the write, so the caller gets the version of the note as it now stands.
  resolved.version = current_note_version(note);
  return resolved;
}

}  // namespace kelpa::notes
