#pragma once
// The records the storage commands answer. The command layer writes them as
// JSON objects with these fields in this order, each under the page's
// camelCase name of it (file_path as "filePath").

#include <cstdint>
#include <string>
#include <vector>

namespace kelpa::notes {

// Milliseconds since the Unix epoch; 0 when unknown.
using Millis = std::uint64_t;

struct NoteSummary {
  std::string id;
  std::string title;
  std::string file_path;
  std::string relative_path;
  std::string directory;
  Millis updated_at_ms = 0;
  // The conflict copies sync tools left beside the note (their paths), which
  // the listing shows with the note rather than as notes of their own.
  std::vector<std::string> other_versions;
};

struct FolderSummary {
  std::string id;
  std::string name;
  std::string relative_path;
  std::string directory;
  Millis updated_at_ms = 0;
};

struct NoteDocument {
  std::string id;
  std::string title;
  std::string file_path;
  std::string relative_path;
  std::string directory;
  std::string kind;  // "library" or "daily"
  std::string content;
  Millis updated_at_ms = 0;
  // The file's version when its text was read (see note_version.hpp); the
  // base a later save states.
  std::string version;
  // Why today's note started without its template; empty otherwise (and
  // then left out of the answer).
  std::string start_notice;
  // As in NoteSummary: the conflict copies waiting beside the note.
  std::vector<std::string> other_versions;
};

struct SaveNoteResult {
  bool persisted = false;
  Millis updated_at_ms = 0;
  // The note's version after the save: the written file's, or, when another
  // program changed the note first, the version found on disk.
  std::string version;
  // Where the text went instead when the note had changed on disk since its
  // base version (the note itself keeps the other program's text); empty
  // otherwise.
  std::string conflict_path;
  // True when the note had changed on disk and the save was asked to write
  // nothing in that case: neither the note nor a copy was written.
  bool refused = false;
};

// A conflict copy and the note it belongs to.
struct NoteConflict {
  std::string note_path;
  std::string conflict_path;
  // Whose naming the copy follows: "syncthing", "nextcloud", "dropbox",
  // "owncloud" or "kelpa".
  std::string tool;
  std::string kind;     // the note's: "daily" or "library"
  std::string note_id;  // its date key or library id
};

struct ResolvedConflict {
  std::string note_path;
  // The note's version afterwards.
  std::string version;
  // Where the copy's text went when kept as a note of its own; else empty.
  std::string kept_as;
};

struct PastedImage {
  std::string file_path;
  std::string markdown_path;
};

}  // namespace kelpa::notes

namespace kelpa::notes {

// A range of a snippet in UTF-16 code units, the unit of the page's strings.
struct SnippetRange {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// One line of a note around a match, as shown under a search result.
struct SearchSnippet {
  std::string text;
  std::uint32_t line = 0;  // 1-based line of the note's text
  std::vector<SnippetRange> matches;
};

// One note that holds every word of a search.
struct LibrarySearchHit {
  NoteSummary note;
  std::uint32_t match_count = 0;  // occurrences of the words in the note's text
  std::vector<SearchSnippet> snippets;
  // "library" or "daily" in an answer that holds both kinds; empty in the
  // library's own search, whose answer stays as it always was.
  std::string kind;
};

}  // namespace kelpa::notes
