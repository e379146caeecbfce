#pragma once
// The library listing: recursive scans of the notes folder, their order, and
// the opened form of one library note.

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "notes/records.hpp"
#include "base/result.hpp"

namespace kelpa::notes {

struct LibraryNoteEntries;

// Appends every note below `folder` (any depth, links to folders followed)
// to `entries`, in the order the walk finds them. The first folder that
// can't be listed fails the whole scan with "Couldn't scan notes: ...". A
// folder that is already on the path being scanned (a link to one of its own
// ancestors) is not entered again.
Status collect_library_note_entries(const std::filesystem::path& notes_folder, const std::filesystem::path& folder,
                                   LibraryNoteEntries& entries);

// The same over the whole notes folder on `threads` threads (the caller's
// among them): the same entries, found in another order, and the same
// failure.
Status collect_library_note_entries_in_parallel(const std::filesystem::path& notes_folder, unsigned threads,
                                                LibraryNoteEntries& entries);

// Hands every note of the whole notes folder to `visit`, one at a time, so
// nothing grows with the library. A folder inside it that can't be listed is
// left out rather than failing the scan: a search answers from whatever it
// can read. No file's metadata is read (updated_at_ms stays 0): the caller
// opens the files anyway. Notes of one folder come one after another, those
// of its subfolders possibly in between.
Status visit_readable_library_notes(const std::filesystem::path& notes_folder,
                                    const std::function<void(NoteSummary&&)>& visit);

// Appends every folder below `folder`, each before its contents, to `folders`.
Status collect_library_folders(const std::filesystem::path& notes_folder, const std::filesystem::path& folder,
                               std::vector<FolderSummary>& folders);

// By relative path, byte by byte ("B" < "a" < "a-b" < "a/b" < "a0").
void sort_library_folders(std::vector<FolderSummary>& folders);

// The opened form of one library note, with its whole text.
Result<NoteDocument> build_library_document(const std::filesystem::path& notes_folder,
                                            const std::filesystem::path& note_path);

}  // namespace kelpa::notes
