#include "notes/library_entries.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <thread>
#include <unordered_map>

#include "base/utf8.hpp"
#include "notes/conflict_names.hpp"
#include "notes/library_scan.hpp"
#include "notes/notebook.hpp"
#include "notes/paths.hpp"

namespace kelpa::notes {
namespace {

std::string_view stem_of(std::string_view name) { return name.substr(0, name.size() - 3); }

// Compares the library texts `dir_a/name_a` and `dir_b/name_b` (no "/" after
// an empty folder text) byte by byte as unsigned values, without joining them.
int compare_relative_paths(std::string_view dir_a, std::string_view name_a, std::string_view dir_b,
                           std::string_view name_b) {
  if (dir_a == dir_b) return name_a.compare(name_b);
  const auto byte_at = [](std::string_view dir, std::string_view name, std::size_t i) -> int {
    if (dir.empty()) return static_cast<unsigned char>(name[i]);
    if (i < dir.size()) return static_cast<unsigned char>(dir[i]);
    if (i == dir.size()) return '/';
    return static_cast<unsigned char>(name[i - dir.size() - 1]);
  };
  const std::size_t size_a = dir_a.empty() ? name_a.size() : dir_a.size() + 1 + name_a.size();
  const std::size_t size_b = dir_b.empty() ? name_b.size() : dir_b.size() + 1 + name_b.size();
  // The shared start of the two folder texts needs no byte-by-byte look.
  std::size_t i = 0;
  const std::size_t shared = std::min(dir_a.size(), dir_b.size());
  if (!dir_a.empty() && !dir_b.empty()) {
    while (i < shared && dir_a[i] == dir_b[i]) ++i;
  }
  for (; i < size_a && i < size_b; ++i) {
    const int a = byte_at(dir_a, name_a, i);
    const int b = byte_at(dir_b, name_b, i);
    if (a != b) return a < b ? -1 : 1;
  }
  return size_a == size_b ? 0 : (size_a < size_b ? -1 : 1);
}

// Every naming of a conflict copy has "conflict" in it; most notes are
// passed over here.
bool may_be_copy(std::string_view text) {
  constexpr std::string_view kMark = "onflict";
  return std::search(text.begin(), text.end(), kMark.begin(), kMark.end(),
                     [](char a, char b) { return (a | 0x20) == b; }) != text.end();
}

}  // namespace

std::string note_file_path(const LibraryFolderEntry& folder, const LibraryNoteEntry& note) {
  std::string full;
  full.reserve(folder.path.size() + 1 + note.name.size());
  full = folder.path;
  if (full.empty() || full.back() != '/') full += '/';
  full += note.name;
  return valid_utf8_or_replaced(full);
}

NoteSummary summary_of(const LibraryNoteEntries& entries, const LibraryNoteEntry& note) {
  const LibraryFolderEntry& folder = entries.folders[note.folder];
  NoteSummary summary;
  summary.id = join_library_text(folder.directory, stem_of(note.name));
  summary.title = title_from_note_name(note.name);
  summary.file_path = note_file_path(folder, note);
  summary.relative_path = join_library_text(folder.directory, note.name);
  summary.directory = folder.directory;
  summary.updated_at_ms = note.updated_at_ms;
  summary.other_versions = note.other_versions;
  return summary;
}

void fold_conflict_entries(LibraryNoteEntries& entries) {
  auto& notes = entries.notes;
  const auto directory_of = [&](const LibraryNoteEntry& note) -> const std::string& {
    return entries.folders[note.folder].directory;
  };
  // "onflict" holds no "/", so it is in the relative path exactly when it is
  // in the folder's text or in the name.
  const auto candidate = [&](const LibraryNoteEntry& note) {
    return may_be_copy(note.name) || may_be_copy(directory_of(note));
  };
  if (std::none_of(notes.begin(), notes.end(), candidate)) return;
  std::vector<std::string> relative(notes.size());
  std::unordered_map<std::string_view, std::size_t> by_path;
  by_path.reserve(notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    relative[i] = join_library_text(directory_of(notes[i]), notes[i].name);
    by_path.emplace(relative[i], i);
  }
  std::vector<bool> folded(notes.size(), false);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (!candidate(notes[i])) continue;
    const auto conflict = conflict_name_of(notes[i].name);
    if (!conflict) continue;
    const auto note = by_path.find(join_library_text(directory_of(notes[i]), conflict->note_file_name));
    if (note == by_path.end() || note->second == i) continue;
    notes[note->second].other_versions.push_back(note_file_path(entries.folders[notes[i].folder], notes[i]));
    folded[i] = true;
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (folded[i]) continue;
    if (kept != i) notes[kept] = std::move(notes[i]);
    ++kept;
  }
  notes.resize(kept);
  for (auto& note : notes) std::sort(note.other_versions.begin(), note.other_versions.end());
}

void sort_library_note_entries(LibraryNoteEntries& entries) {
  auto& notes = entries.notes;
  // Sorting positions and moving each entry once is cheaper than moving
  // entries at every step; the position breaks ties so the order is stable.
  std::vector<std::uint32_t> order(notes.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::uint32_t ia, std::uint32_t ib) {
    const LibraryNoteEntry& a = notes[ia];
    const LibraryNoteEntry& b = notes[ib];
    if (a.updated_at_ms != b.updated_at_ms) return a.updated_at_ms > b.updated_at_ms;
    const int by_path = compare_relative_paths(entries.folders[a.folder].directory, a.name,
                                               entries.folders[b.folder].directory, b.name);
    if (by_path != 0) return by_path < 0;
    return ia < ib;
  });
  // Each entry goes to its place by following the permutation's cycles, so
  // no second copy of the listing is made.
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    LibraryNoteEntry held = std::move(notes[start]);
    std::uint32_t hole = start;
    for (;;) {
      const std::uint32_t from = order[hole];
      order[hole] = hole;
      if (from == start) break;
      notes[hole] = std::move(notes[from]);
      hole = from;
    }
    notes[hole] = std::move(held);
  }
}

Result<LibraryNoteEntries> list_library_note_entries(const std::string& folder_path) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const fs::path notes_folder = notes_folder_of(root.value());
  if (Status made = ensure_dir(notes_folder); !made) return std::move(made).take_error();
  LibraryNoteEntries entries;
  // Most of the walk is the system's metadata reads, which run on as many
  // cores as ask. Four at most, so a listing leaves cores to the page and
  // the rest of the desktop.
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  if (Status scanned = collect_library_note_entries_in_parallel(notes_folder, threads, entries); !scanned) {
    return std::move(scanned).take_error();
  }
  fold_conflict_entries(entries);
  sort_library_note_entries(entries);
  return entries;
}

}  // namespace kelpa::notes
