#pragma once
// The conflict copies sync tools (and kelpa) leave beside a note: found for
// the note they belong to, and resolved by the user's choice. Nothing is
// deleted before the text the user chose is durably on disk.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "notes/records.hpp"

namespace kelpa::notes {

// The conflict copies of the note at `note_path` in its own folder, by name;
// empty when there are none or the folder cannot be read.
std::vector<std::string> other_versions_of(const std::filesystem::path& note_path);

// Every conflict copy in the notebook whose note is beside it: the daily
// notes' and the library's, at any depth.
Result<std::vector<NoteConflict>> list_note_conflicts(const std::string& folder_path);

// The text of a conflict copy list_note_conflicts gives out for the note.
Result<std::string> open_note_conflict(const std::string& folder_path, const std::string& note_path,
                                       const std::string& conflict_path);

// What resolving a conflict does to the files:
//   keep_note     the note stays; the copy is deleted;
//   take_other    the copy's text replaces the note's, then the copy is deleted;
//   use_text      `content` (the page's merge of the two) replaces the
//                 note's, then the copy is deleted;
//   keep_as_note  the copy's text becomes a note of its own beside the note
//                 (a day's, at the top of the library), then the copy is
//                 deleted.
// A note replaced this way must still be `base_version` when given: a note
// changed meanwhile is left alone and the answer says so.
enum class ConflictChoice { keep_note, take_other, use_text, keep_as_note };

std::optional<ConflictChoice> conflict_choice_named(std::string_view name);

Result<ResolvedConflict> resolve_note_conflict(const std::string& folder_path, const std::string& note_path,
                                               const std::string& conflict_path, ConflictChoice choice,
                                               const std::optional<std::string>& content,
                                               const std::optional<std::string>& base_version);

}  // namespace kelpa::notes
