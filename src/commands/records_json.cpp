/*
 * Turns each result type into JSON through overloads of write_json, each writing exactly one value
 * to the shared JsonWriter. Records nest by writing a key and then calling write_json for its
 * value, and the vector template in the header calls back into these overloads for its items. The
 * order of the key calls is the order in the output, so moving one changes the answer's text.
 */
#include "commands/records_json.hpp"

namespace kelpa::commands {

namespace {
// Written only when a note has some, so the answers of notebooks with no
// conflict copies stay as they were.
void write_other_versions(JsonWriter& out, const std::vector<std::string>& paths) {
  // Leaves before key(), so an empty list gives no field at all rather than an empty array.
  if (paths.empty()) return;
  out.key("otherVersions").begin_array();
  for (const auto& path : paths) out.string(path);
  out.end_array();
}
}  // namespace

void write_json(JsonWriter& out, const notes::NoteSummary& note) {
  out.begin_object()
      .key("id").string(note.id)
      .key("title").string(note.title)
      .key("filePath").string(note.file_path)
      .key("relativePath").string(note.relative_path)
      .key("directory").string(note.directory)
      .key("updatedAtMs").number(note.updated_at_ms);
  // Has to come before end_object, while the note's object is still open; that is why the chain
  // above stops short of closing it.
  write_other_versions(out, note.other_versions);
  out.end_object();
}

void write_json(JsonWriter& out, const notes::FolderSummary& folder) {
  out.begin_object()
      .key("id").string(folder.id)
      .key("name").string(folder.name)
      .key("relativePath").string(folder.relative_path)
      .key("directory").string(folder.directory)
      .key("updatedAtMs").number(folder.updated_at_ms)
      .end_object();
}

// The fields up to version are written even when empty; startNotice and otherVersions appear only
// when they hold something, so a reader must accept their absence.
void write_json(JsonWriter& out, const notes::NoteDocument& note) {
  out.begin_object()
      .key("id").string(note.id)
      .key("title").string(note.title)
      .key("filePath").string(note.file_path)
      .key("relativePath").string(note.relative_path)
      .key("directory").string(note.directory)
      .key("kind").string(note.kind)
      .key("content").string(note.content)
      .key("updatedAtMs").number(note.updated_at_ms)
      .key("version").string(note.version);
  if (!note.start_notice.empty()) out.key("startNotice").string(note.start_notice);
  write_other_versions(out, note.other_versions);
  out.end_object();
}

void write_json(JsonWriter& out, const notes::NoteConflict& conflict) {
  out.begin_object()
      .key("notePath").string(conflict.note_path)
      .key("conflictPath").string(conflict.conflict_path)
      .key("tool").string(conflict.tool)
      .key("kind").string(conflict.kind)
      .key("noteId").string(conflict.note_id)
      .end_object();
}

void write_json(JsonWriter& out, const notes::ResolvedConflict& resolved) {
  out.begin_object()
      .key("notePath").string(resolved.note_path)
      .key("version").string(resolved.version)
      .key("keptAs").string(resolved.kept_as)
      .end_object();
}

// No field is optional here: an empty conflictPath is still written, as "".
void write_json(JsonWriter& out, const notes::SaveNoteResult& result) {
  out.begin_object()
      .key("persisted").boolean(result.persisted)
      .key("updatedAtMs").number(result.updated_at_ms)
      .key("version").string(result.version)
      .key("conflictPath").string(result.conflict_path)
      .key("refused").boolean(result.refused)
      .end_object();
}

void write_json(JsonWriter& out, const notes::PastedImage& image) {
  out.begin_object()
      .key("filePath").string(image.file_path)
      .key("markdownPath").string(image.markdown_path)
      .end_object();
}

void write_json(JsonWriter& out, const notes::SnippetRange& range) {
  out.begin_object().key("start").number(range.start).key("end").number(range.end).end_object();
}

void write_json(JsonWriter& out, const notes::SearchSnippet& snippet) {
  // The chain ends on a key, leaving the writer waiting for a value. The next call must supply it,
  // or the output is not valid JSON.
  out.begin_object().key("text").string(snippet.text).key("line").number(snippet.line).key("matches");
  write_json(out, snippet.matches);
  out.end_object();
}

// The note is written in its full summary form, with its own otherVersions if it has some. kind is
// left out when empty.
void write_json(JsonWriter& out, const notes::LibrarySearchHit& hit) {
  out.begin_object().key("note");
  write_json(out, hit.note);
  out.key("matchCount").number(hit.match_count).key("snippets");
  write_json(out, hit.snippets);
  if (!hit.kind.empty()) out.key("kind").string(hit.kind);
  out.end_object();
}

// Also serves as the item writer for lists of strings, which the vector template calls once per
// item.
void write_json(JsonWriter& out, const std::string& text) { out.string(text); }

// A result without a value still answers with valid JSON: null.
void write_json(JsonWriter& out, Unit) { out.null(); }
// A string literal passed to write_json would land here and print true, since a pointer converts
// to bool before it converts to std::string. Pass a std::string.
void write_json(JsonWriter& out, bool value) { out.boolean(value); }

}  // namespace kelpa::commands
