#include "commands/records_json.hpp"

namespace kelpa::commands {

void write_json(JsonWriter& out, const notes::NoteSummary& note) {
  out.begin_object()
      .key("id").string(note.id)
      .key("title").string(note.title)
      .key("filePath").string(note.filePath)
      .key("relativePath").string(note.relativePath)
      .key("directory").string(note.directory)
      .key("updatedAtMs").number(note.updatedAtMs)
      .end_object();
}

void write_json(JsonWriter& out, const notes::FolderSummary& folder) {
  out.begin_object()
      .key("id").string(folder.id)
      .key("name").string(folder.name)
      .key("relativePath").string(folder.relativePath)
      .key("directory").string(folder.directory)
      .key("updatedAtMs").number(folder.updatedAtMs)
      .end_object();
}

void write_json(JsonWriter& out, const notes::NoteDocument& note) {
  out.begin_object()
      .key("id").string(note.id)
      .key("title").string(note.title)
      .key("filePath").string(note.filePath)
      .key("relativePath").string(note.relativePath)
      .key("directory").string(note.directory)
      .key("kind").string(note.kind)
      .key("content").string(note.content)
      .key("updatedAtMs").number(note.updatedAtMs)
      .key("version").string(note.version)
      .end_object();
}

void write_json(JsonWriter& out, const notes::SaveNoteResult& result) {
  out.begin_object()
      .key("persisted").boolean(result.persisted)
      .key("updatedAtMs").number(result.updatedAtMs)
      .key("version").string(result.version)
      .key("conflictPath").string(result.conflictPath)
      .end_object();
}

void write_json(JsonWriter& out, const notes::PastedImage& image) {
  out.begin_object()
      .key("filePath").string(image.filePath)
      .key("markdownPath").string(image.markdownPath)
      .end_object();
}

void write_json(JsonWriter& out, const notes::SnippetRange& range) {
  out.begin_object().key("start").number(range.start).key("end").number(range.end).end_object();
}

void write_json(JsonWriter& out, const notes::SearchSnippet& snippet) {
  out.begin_object().key("text").string(snippet.text).key("line").number(snippet.line).key("matches");
  write_json(out, snippet.matches);
  out.end_object();
}

void write_json(JsonWriter& out, const notes::LibrarySearchHit& hit) {
  out.begin_object().key("note");
  write_json(out, hit.note);
  out.key("matchCount").number(hit.matchCount).key("snippets");
  write_json(out, hit.snippets);
  out.end_object();
}

void write_json(JsonWriter& out, const std::string& text) { out.string(text); }

void write_json(JsonWriter& out, Unit) { out.null(); }
void write_json(JsonWriter& out, bool value) { out.boolean(value); }

}  // namespace kelpa::commands
