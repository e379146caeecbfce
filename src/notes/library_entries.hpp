#pragma once
// The library's notes in the lean form the listing is built from: each
// folder's texts once, and each note by its folder, file name and time. A
// hundred thousand full records are half a million strings to build and
// free; this form holds one per note, and the full records are made from it
// only where they are asked for.

#include <cstdint>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "notes/records.hpp"

namespace kelpa::notes {

struct LibraryFolderEntry {
  std::string directory;  // library-relative text, "" for the notes folder itself
  std::string path;       // absolute, as the system names it (not always UTF-8)
};

struct LibraryNoteEntry {
  std::string name;  // file name, always UTF-8
  Millis updated_at_ms = 0;
  std::uint32_t folder = 0;  // index into LibraryNoteEntries::folders
  // As in NoteSummary: the conflict copies waiting beside the note.
  std::vector<std::string> other_versions;
};

struct LibraryNoteEntries {
  std::vector<LibraryFolderEntry> folders;  // only folders that hold a listed note
  std::vector<LibraryNoteEntry> notes;
};

// The notes of the notebook at `folder_path`, conflict copies folded into
// their notes, in the order list_library_notes answers them.
Result<LibraryNoteEntries> list_library_note_entries(const std::string& folder_path);

// Takes each conflict copy whose note is beside it out of the entries and
// names it in that note's other_versions instead.
void fold_conflict_entries(LibraryNoteEntries& entries);

// Most recently modified first; equal times by relative path, byte by byte.
void sort_library_note_entries(LibraryNoteEntries& entries);

// The note's absolute path as text (U+FFFD where the system's is not UTF-8).
std::string note_file_path(const LibraryFolderEntry& folder, const LibraryNoteEntry& note);

// The full record of one entry.
NoteSummary summary_of(const LibraryNoteEntries& entries, const LibraryNoteEntry& note);

}  // namespace kelpa::notes
