/*
 * Declares a write_json overload for each result type, so callers and the list template below pick
 * the JSON form by argument type alone.
 */
#pragma once
// JSON forms of the command results, keys in their fixed order.

#include <string>
#include <vector>

#include "lib/json_writer.hpp"
#include "notes/records.hpp"
#include "notes/result.hpp"

namespace kelpa {

void write_json(JsonWriter& out, const NoteSummary& note);
void write_json(JsonWriter& out, const FolderSummary& folder);
void write_json(JsonWriter& out, const NoteDocument& note);
void write_json(JsonWriter& out, const SaveNoteResult& result);
void write_json(JsonWriter& out, const PastedImage& image);
void write_json(JsonWriter& out, const std::string& text);
void write_json(JsonWriter& out, Unit);

// Each element goes through the overload for its own type; an empty vector still writes an empty
// array.
template <class T>
void write_json(JsonWriter& out, const std::vector<T>& items) {
  out.begin_array();
  for (const auto& item : items) write_json(out, item);
  out.end_array();
}

}  // namespace kelpa
