#include "commands/grouped_listing.hpp"

#include <cstdint>
#include <vector>

#include "commands/records_json.hpp"
#include "notes/paths.hpp"

namespace kelpa::commands {
namespace {

// True when the page's rule rebuilds the note's whole record from its
// folder's texts and its name. The folder path "/" would give the prefix "",
// which the rule can't take.
bool rebuildable(const notes::LibraryNoteEntries& entries, const notes::LibraryNoteEntry& note) {
  const std::string& path = entries.folders[note.folder].path;
  return note.other_versions.empty() && !path.empty() && path.back() != '/';
}

}  // namespace

Result<GroupedNoteListing> list_library_notes_grouped(const std::string& folder_path) {
  auto entries = notes::list_library_note_entries(folder_path);
  if (!entries) return std::move(entries).take_error();
  return GroupedNoteListing{std::move(entries).value()};
}

void write_json(JsonWriter& out, const GroupedNoteListing& listing) {
  const notes::LibraryNoteEntries& entries = listing.entries;
  // Folders are numbered in the order they first appear. Each folder of the
  // walk has its own library text (names that are not UTF-8 are left out of
  // the listing), so a folder entry is one folder of the answer.
  constexpr std::uint32_t kUnseen = UINT32_MAX;
  std::vector<std::uint32_t> number(entries.folders.size(), kUnseen);
  std::vector<std::uint32_t> shown;
  for (const auto& note : entries.notes) {
    if (!rebuildable(entries, note) || number[note.folder] != kUnseen) continue;
    number[note.folder] = static_cast<std::uint32_t>(shown.size());
    shown.push_back(note.folder);
  }

  out.reserve(entries.notes.size() * 48 + shown.size() * 128);
  out.begin_object().key("folders").begin_array();
  // The writer puts U+FFFD where a path is not UTF-8, as the records' file
  // paths have it.
  for (const std::uint32_t folder : shown) {
    out.begin_array().string(entries.folders[folder].directory).string(entries.folders[folder].path).end_array();
  }
  out.end_array().key("notes").begin_array();
  for (const auto& note : entries.notes) {
    if (!rebuildable(entries, note)) {
      write_json(out, notes::summary_of(entries, note));
      continue;
    }
    out.begin_array()
        .number(number[note.folder])
        .string(note.name)
        .string(notes::title_from_note_name(note.name))
        .number(note.updated_at_ms)
        .end_array();
  }
  out.end_array().end_object();
}

}  // namespace kelpa::commands
