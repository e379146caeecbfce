#pragma once
// JSON forms of the command results, keys in their fixed order.

#include <string>
#include <vector>

#include "commands/json_writer.hpp"
#include "notes/records.hpp"
#include "base/result.hpp"

namespace kelpa::commands {

void write_json(JsonWriter& out, const notes::NoteSummary& note);
void write_json(JsonWriter& out, const notes::FolderSummary& folder);
void write_json(JsonWriter& out, const notes::NoteDocument& note);
void write_json(JsonWriter& out, const notes::SaveNoteResult& result);
void write_json(JsonWriter& out, const notes::NoteConflict& conflict);
void write_json(JsonWriter& out, const notes::ResolvedConflict& resolved);
void write_json(JsonWriter& out, const notes::PastedImage& image);
void write_json(JsonWriter& out, const notes::SnippetRange& range);
void write_json(JsonWriter& out, const notes::SearchSnippet& snippet);
void write_json(JsonWriter& out, const notes::LibrarySearchHit& hit);
void write_json(JsonWriter& out, const std::string& text);
void write_json(JsonWriter& out, Unit);
void write_json(JsonWriter& out, bool value);

template <class T>
void write_json(JsonWriter& out, const std::vector<T>& items) {
  // A listing record is a few hundred bytes: one reservation instead of
  // many doublings of a long answer.
  out.reserve(items.size() * 256);
  out.begin_array();
  for (const auto& item : items) write_json(out, item);
  out.end_array();
}

}  // namespace kelpa::commands
