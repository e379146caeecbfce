#include "commands/grouped_listing.hpp"

#include <string_view>
#include <unordered_map>

#include "commands/records_json.hpp"
#include "notes/notebook.hpp"
#include "notes/paths.hpp"

namespace kelpa::commands {
namespace {

// The note's file name and its folder's path prefix, when its record is the
// one the page would rebuild from them.
struct Rebuilt {
  std::string_view name;
  std::string_view file_prefix;
};

std::optional<Rebuilt> rebuildable(const notes::NoteSummary& note) {
  // A note with other versions waiting goes as a whole record, which names them.
  if (!note.other_versions.empty()) return std::nullopt;
  const std::string_view relative = note.relative_path;
  const std::string_view name = relative.substr(relative.rfind('/') + 1);  // npos + 1 == 0
  if (name.size() < 3 || relative != notes::join_library_text(note.directory, name)) return std::nullopt;
  if (note.id != notes::join_library_text(note.directory, name.substr(0, name.size() - 3))) return std::nullopt;
  const std::string_view file = note.file_path;
  if (file.size() <= name.size() + 1 || !file.ends_with(name) || file[file.size() - name.size() - 1] != '/') {
    return std::nullopt;
  }
  return Rebuilt{name, file.substr(0, file.size() - name.size() - 1)};
}

}  // namespace

Result<GroupedNoteListing> list_library_notes_grouped(const std::string& folder_path) {
  auto notes = notes::list_library_notes(folder_path);
  if (!notes) return std::move(notes).take_error();
  return GroupedNoteListing{std::move(notes).value()};
}

void write_json(JsonWriter& out, const GroupedNoteListing& listing) {
  // Folders are numbered in the order they first appear.
  std::unordered_map<std::string_view, std::size_t> folder_index;
  std::vector<std::pair<std::string_view, std::string_view>> folders;
  std::vector<std::optional<Rebuilt>> rebuilt;
  std::vector<std::size_t> folder_of;
  rebuilt.reserve(listing.notes.size());
  folder_of.reserve(listing.notes.size());
  for (const auto& note : listing.notes) {
    rebuilt.push_back(rebuildable(note));
    std::size_t index = 0;
    if (rebuilt.back()) {
      // One folder has one path; the key is the directory text, which the
      // prefix must then match too.
      auto [it, added] = folder_index.try_emplace(note.directory, folders.size());
      if (added) folders.emplace_back(note.directory, rebuilt.back()->file_prefix);
      if (folders[it->second].second != rebuilt.back()->file_prefix) rebuilt.back().reset();
      index = it->second;
    }
    folder_of.push_back(index);
  }

  out.reserve(listing.notes.size() * 48 + folders.size() * 128);
  out.begin_object().key("folders").begin_array();
  for (const auto& [directory, prefix] : folders) out.begin_array().string(directory).string(prefix).end_array();
  out.end_array().key("notes").begin_array();
  for (std::size_t i = 0; i < listing.notes.size(); ++i) {
    const auto& note = listing.notes[i];
    if (!rebuilt[i]) {
      write_json(out, note);
      continue;
    }
    out.begin_array()
        .number(folder_of[i])
        .string(rebuilt[i]->name)
        .string(note.title)
        .number(note.updated_at_ms)
        .end_array();
  }
  out.end_array().end_object();
}

}  // namespace kelpa::commands
