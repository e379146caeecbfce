#pragma once
// The note listing in the form the page takes it: each folder's texts once,
// and each note as [folder, file name, title, updatedAtMs] in the listing's
// order. Ten thousand full records are about 3 MB of JSON, and the web view
// hands a scheme answer over in small pieces, so the listing's size is most
// of its time; grouped it is about a sixth of that. The page rebuilds the
// very records `list_library_notes` answers:
//   id = directory/stem, relativePath = directory/name,
//   filePath = folder's filePrefix/name (directory "" has no "/" before the name).
// A note whose record does not follow that rule (one with other versions
// waiting, which the short form does not name) travels as a whole record.

#include <string>

#include "base/result.hpp"
#include "commands/json_writer.hpp"
#include "notes/library_entries.hpp"

namespace kelpa::commands {

struct GroupedNoteListing {
  notes::LibraryNoteEntries entries;  // sorted as list_library_notes sorts them
};

Result<GroupedNoteListing> list_library_notes_grouped(const std::string& folder_path);

// {"folders":[[directory, filePrefix], ...], "notes":[[folder, name, title, updatedAtMs] or {record}, ...]}
// Written in one pass from the entries: no full record is built for a note
// that travels short.
void write_json(JsonWriter& out, const GroupedNoteListing& listing);

}  // namespace kelpa::commands
