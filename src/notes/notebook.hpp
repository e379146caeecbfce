#pragma once
// Every storage command of the notebook. Each one recomputes what it needs
// from the disk; nothing is kept between calls.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "notes/records.hpp"
#include "base/result.hpp"

namespace kelpa::notes {

// Daily notes. Opening a day creates its file, exclusively, when it is
// missing. A caller that opens the day as today passes what today starts
// with (either or both): a library note as its template (an id or relative
// path inside notes/), and whether the open tasks of the last day written
// come along. Today's file is then created with that text, or filled with it
// when it is still empty (as browsing there created it). A template that is
// missing or unreadable leaves it out and says why in start_notice. Without
// either, a new day is empty, as any day opened otherwise.
struct DayStartChoice {
  std::optional<std::string> template_path;
  bool carry_tasks = false;
};
Result<NoteDocument> open_daily_note(const std::string& folder_path, const std::string& date_key,
                                     const std::optional<std::string>& template_path = std::nullopt,
                                     bool carry_tasks = false);
// Adds `text` to the end of a day's note (today's without a date key) as a
// block of its own, or as an open task, written only over the version just
// read: a note another program changes meanwhile is read again and the text
// added to its new version. Answers the day's note as written.
Result<NoteDocument> append_daily_note(const std::string& folder_path, const std::optional<std::string>& date_key,
                                       const std::string& text, bool task);

// Library listing.
Result<std::vector<NoteSummary>> list_library_notes(const std::string& folder_path);
Result<std::vector<FolderSummary>> list_library_folders(const std::string& folder_path);
Result<NoteDocument> open_library_note(const std::string& folder_path, const std::string& note_id);

// Library changes.
Result<NoteDocument> create_library_note(const std::string& folder_path, const std::string& title,
                                         const std::optional<std::string>& directory);
Result<std::string> create_library_folder(const std::string& folder_path, const std::string& directory);
Result<NoteDocument> rename_library_note(const std::string& folder_path, const std::string& note_id,
                                         const std::string& title);
Status delete_library_folder(const std::string& folder_path, const std::string& directory);
Status delete_note(const std::string& file_path);

// Saving. With a base version, a note that another program changed since
// that version keeps the other program's text, and `content` goes to a
// conflict copy instead (SaveNoteResult::conflict_path), or, with
// WhenChanged::refuse, nowhere (SaveNoteResult::refused): the page merges
// the two texts and saves again on the version found.
enum class WhenChanged { keep_copy, refuse };
Result<SaveNoteResult> save_note(const std::string& file_path, const std::string& content,
                                 const std::optional<std::string>& base_version = std::nullopt,
                                 WhenChanged when_changed = WhenChanged::keep_copy);

// Pasted images.
Result<PastedImage> save_pasted_image(const std::string& note_file_path, const std::vector<std::uint8_t>& bytes,
                                      const std::optional<std::string>& mime_type);

}  // namespace kelpa::notes
