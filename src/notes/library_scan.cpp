#include "notes/library_scan.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include <unordered_map>

#include "base/file_status.hpp"
#include "notes/conflict_names.hpp"
#include "notes/note_conflicts.hpp"
#include "notes/note_version.hpp"
#include "notes/notebook.hpp"
#include "base/os_error.hpp"
#include "notes/paths.hpp"
#include "base/utf8.hpp"

namespace kelpa::notes {

namespace {

constexpr std::string_view kScanNotesFailed = "Couldn't scan notes: ";
constexpr std::string_view kScanFoldersFailed = "Couldn't scan folders: ";

struct FolderIdentity {
  dev_t device;
  ino_t inode;
  bool operator==(const FolderIdentity&) const = default;
};

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// One recursive walk below the notes folder. It keeps the folder's absolute
// path and its library-relative text as it goes, so each entry costs one
// directory read and at most one metadata read, and it remembers the folders
// on the current path so a link back to one of them is never entered again
// (that would recurse until the stack runs out).
class LibraryWalk {
 public:
  LibraryWalk(fs::path notes_folder, std::string_view failure_prefix, bool skip_unlistable = false)
      : notes_folder_(std::move(notes_folder)), failure_prefix_(failure_prefix), skip_unlistable_(skip_unlistable) {}

  const fs::path& notes_folder() const { return notes_folder_; }
  const std::string& path() const { return path_; }
  const std::string& relative() const { return relative_; }
  Error failure(int errnum) const { return os_error(failure_prefix_, errnum); }

  std::string entry_path(std::string_view name) const {
    std::string full = path_;
    if (full.empty() || full.back() != '/') full += '/';
    full.append(name);
    return full;
  }

  // Walks `folder`, calling visit(*this, folder_fd, entry) for each entry.
  template <class Visit>
  Status walk_from(const fs::path& folder, Visit&& visit) {
    if (folder == notes_folder_) {
      relative_.clear();
    } else {
      auto id = library_folder_id(notes_folder_, folder);
      if (!id) return std::move(id).take_error();
      relative_ = std::move(id).value();
    }
    path_ = folder.native();
    while (path_.size() > 1 && path_.back() == '/') path_.pop_back();
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failure(errno);
    return walk_open(fd, visit);
  }

  // Enters the folder `name` of the folder open as `parent_fd`, unless it is
  // already on the current path.
  template <class Visit>
  Status descend(int parent_fd, const char* name, Visit& visit) {
    const int fd = ::openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return skip_unlistable_ ? ok_status() : failure(errno);
    const std::size_t path_size = path_.size();
    const std::size_t relative_size = relative_.size();
    if (path_.empty() || path_.back() != '/') path_ += '/';
    path_.append(name);
    // A name that is not UTF-8 is left out of library texts, as everywhere.
    if (is_valid_utf8(name)) relative_ = join_library_text(relative_, name);
    Status status = walk_open(fd, visit);
    path_.resize(path_size);
    relative_.resize(relative_size);
    return status;
  }

 private:
  template <class Visit>
  Status walk_open(int fd, Visit& visit) {
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      const int errnum = errno;
      ::close(fd);
      return failure(errnum);
    }
    const FolderIdentity identity{info.st_dev, info.st_ino};
    if (std::find(ancestors_.begin(), ancestors_.end(), identity) != ancestors_.end()) {
      ::close(fd);
      return ok_status();
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
      const int errnum = errno;
      ::close(fd);
      return failure(errnum);
    }
    ancestors_.push_back(identity);
    Status status = ok_status();
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) status = failure(errno);
        break;
      }
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      status = visit(*this, ::dirfd(dir.get()), *entry);
      if (!status) break;
    }
    ancestors_.pop_back();
    return status;
  }

  fs::path notes_folder_;
  std::string_view failure_prefix_;
  bool skip_unlistable_;
  std::string path_;      // absolute path of the folder being listed
  std::string relative_;  // its library-relative text
  std::vector<FolderIdentity> ancestors_;
};

// What an entry is, links followed. Directory entries usually say so
// themselves; only links, and file systems that don't tell, need a metadata
// read. `folder_info` asks for the metadata of folders too.
struct EntryKind {
  bool is_folder = false;
  bool has_info = false;
  struct stat info {};
};

EntryKind kind_of(int folder_fd, const dirent& entry, bool folder_info) {
  EntryKind kind;
  const bool may_be_folder = entry.d_type == DT_DIR || entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN;
  if (!may_be_folder) return kind;
  if (entry.d_type == DT_DIR && !folder_info) {
    kind.is_folder = true;
    return kind;
  }
  kind.has_info = ::fstatat(folder_fd, entry.d_name, &kind.info, 0) == 0;
  kind.is_folder = kind.has_info && S_ISDIR(kind.info.st_mode);
  return kind;
}

// A pipe, socket or device named like a note is no note: opening it could
// wait for ever or never end, so the listing leaves it out.
bool is_special_file(unsigned char type) {
  return type == DT_FIFO || type == DT_SOCK || type == DT_CHR || type == DT_BLK;
}

std::string_view stem_of_note_name(std::string_view name) { return name.substr(0, name.size() - 3); }

Status append_note(const LibraryWalk& walk, std::string_view name, Millis updated, std::vector<NoteSummary>& notes) {
  const std::string full = walk.entry_path(name);
  const std::string_view stem = stem_of_note_name(name);
  NoteSummary note;
  if (is_valid_utf8(name) && stem != "." && stem != "..") {
    note.id = join_library_text(walk.relative(), stem);
    note.relative_path = join_library_text(walk.relative(), name);
  } else {
    // Names that drop out of library texts follow the general rules, which
    // may find no usable text at all.
    auto id = library_note_id(walk.notes_folder(), fs::path(full));
    if (!id) return std::move(id).take_error();
    auto relative = library_relative_path(walk.notes_folder(), fs::path(full));
    if (!relative) return std::move(relative).take_error();
    note.id = std::move(id).value();
    note.relative_path = std::move(relative).value();
  }
  note.title = title_from_note_name(name);
  note.file_path = valid_utf8_or_replaced(full);
  note.directory = walk.relative();
  note.updated_at_ms = updated;
  notes.push_back(std::move(note));
  return ok_status();
}

bool bytewise_less(const std::string& a, const std::string& b) {
  // std::string compares through char_traits<char>, which orders bytes as
  // unsigned values, and a prefix before any longer text.
  return a < b;
}

}  // namespace

namespace {

struct NoteVisitor {
  std::vector<NoteSummary>& notes;
  bool read_times = true;
  // When set, each note goes here instead of staying in `notes`.
  const std::function<void(NoteSummary&&)>* sink = nullptr;

  Status operator()(LibraryWalk& walk, int folder_fd, const dirent& entry) {
    const std::string_view name = entry.d_name;
    // A name that is not UTF-8 has no library text of its own: it would
    // share one with another entry. It is left out, and so is what is in it.
    if (!is_valid_utf8(name)) return ok_status();
    const bool note_name = is_note_file_name(name) && stem_of_note_name(name) != "." && stem_of_note_name(name) != "..";
    const EntryKind kind = kind_of(folder_fd, entry, false);
    if (kind.is_folder) return walk.descend(folder_fd, entry.d_name, *this);
    if (!note_name || is_special_file(entry.d_type)) return ok_status();
    Millis updated = 0;
    if (kind.has_info && !S_ISREG(kind.info.st_mode)) return ok_status();
    if (read_times && kind.has_info) {
      updated = modified_ms(kind.info);
    } else if (read_times) {
      struct stat info;
      // A note that vanished since the folder was read is still listed.
      if (::fstatat(folder_fd, entry.d_name, &info, 0) == 0) {
        if (!S_ISREG(info.st_mode)) return ok_status();
        updated = modified_ms(info);
      }
    }
    Status appended = append_note(walk, name, updated, notes);
    if (appended && sink) {
      (*sink)(std::move(notes.back()));
      notes.pop_back();
    }
    return appended;
  }
};

struct FolderVisitor {
  std::vector<FolderSummary>& folders;

  Status operator()(LibraryWalk& walk, int folder_fd, const dirent& entry) {
    const std::string_view name = entry.d_name;
    const EntryKind kind = kind_of(folder_fd, entry, true);
    if (!kind.is_folder) return ok_status();
    // Left out, with all it holds, as in the note listing.
    if (!is_valid_utf8(name)) return ok_status();
    FolderSummary folder;
    folder.id = join_library_text(walk.relative(), name);
    folder.name = std::string(name);
    folder.relative_path = folder.id;
    folder.directory = walk.relative();
    folder.updated_at_ms = kind.has_info ? modified_ms(kind.info) : 0;
    folders.push_back(std::move(folder));
    return walk.descend(folder_fd, entry.d_name, *this);
  }
};

}  // namespace

Status collect_library_notes(const fs::path& notes_folder, const fs::path& folder, std::vector<NoteSummary>& notes) {
  LibraryWalk walk(notes_folder, kScanNotesFailed);
  return walk.walk_from(folder, NoteVisitor{notes});
}

Status visit_readable_library_notes(const fs::path& notes_folder, const std::function<void(NoteSummary&&)>& visit) {
  LibraryWalk walk(notes_folder, kScanNotesFailed, true);
  std::vector<NoteSummary> held;
  return walk.walk_from(notes_folder, NoteVisitor{held, false, &visit});
}

Status collect_library_folders(const fs::path& notes_folder, const fs::path& folder,
                               std::vector<FolderSummary>& folders) {
  LibraryWalk walk(notes_folder, kScanFoldersFailed);
  return walk.walk_from(folder, FolderVisitor{folders});
}

void sort_library_notes(std::vector<NoteSummary>& notes) {
  // Sorting positions and moving each record once is much cheaper than
  // moving five strings at every step of the sort; the position breaks ties
  // so the order stays stable.
  std::vector<std::uint32_t> order(notes.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&notes](std::uint32_t ia, std::uint32_t ib) {
    const NoteSummary& a = notes[ia];
    const NoteSummary& b = notes[ib];
    if (a.updated_at_ms != b.updated_at_ms) return a.updated_at_ms > b.updated_at_ms;
    if (a.relative_path != b.relative_path) return bytewise_less(a.relative_path, b.relative_path);
    return ia < ib;
  });
  // Put each record in its place by following the permutation's cycles, so
  // no second copy of the listing is ever made.
  for (std::uint32_t start = 0; start < order.size(); ++start) {
    if (order[start] == start) continue;
    NoteSummary held = std::move(notes[start]);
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

void sort_library_folders(std::vector<FolderSummary>& folders) {
  std::stable_sort(folders.begin(), folders.end(), [](const FolderSummary& a, const FolderSummary& b) {
    return bytewise_less(a.relative_path, b.relative_path);
  });
}

void fold_conflict_copies(std::vector<NoteSummary>& notes) {
  const auto may_be_copy = [](std::string_view path) {
    // Every naming has "conflict" in it; most notes are passed over here.
    return std::search(path.begin(), path.end(), std::string_view("onflict").begin(),
                       std::string_view("onflict").end(),
                       [](char a, char b) { return (a | 0x20) == b; }) != path.end();
  };
  std::unordered_map<std::string_view, std::size_t> by_path;
  bool any = false;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    by_path.emplace(notes[i].relative_path, i);
    any = any || may_be_copy(notes[i].relative_path);
  }
  if (!any) return;
  std::vector<bool> folded(notes.size(), false);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const std::string& path = notes[i].relative_path;
    if (!may_be_copy(path)) continue;
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    const auto conflict = conflict_name_of(name);
    if (!conflict) continue;
    const std::string note_path = join_library_text(slash == std::string::npos ? "" : path.substr(0, slash),
                                                    conflict->note_file_name);
    const auto note = by_path.find(note_path);
    if (note == by_path.end() || note->second == i) continue;
    notes[note->second].other_versions.push_back(notes[i].file_path);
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

Result<std::vector<NoteSummary>> list_library_notes(const std::string& folder_path) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const fs::path notes_folder = notes_folder_of(root.value());
  if (Status made = ensure_dir(notes_folder); !made) return std::move(made).take_error();
  std::vector<NoteSummary> notes;
  if (Status scanned = collect_library_notes(notes_folder, notes_folder, notes); !scanned) {
    return std::move(scanned).take_error();
  }
  fold_conflict_copies(notes);
  sort_library_notes(notes);
  return notes;
}

Result<std::vector<FolderSummary>> list_library_folders(const std::string& folder_path) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const fs::path notes_folder = notes_folder_of(root.value());
  if (Status made = ensure_dir(notes_folder); !made) return std::move(made).take_error();
  std::vector<FolderSummary> folders;
  if (Status scanned = collect_library_folders(notes_folder, notes_folder, folders); !scanned) {
    return std::move(scanned).take_error();
  }
  sort_library_folders(folders);
  return folders;
}

Result<NoteDocument> build_library_document(const fs::path& notes_folder, const fs::path& note_path) {
  struct stat info;
  if (::stat(note_path.c_str(), &info) != 0) {
    return fail("That note could not be found. It may have been moved or deleted.");
  }
  auto id = library_note_id(notes_folder, note_path);
  if (!id) return std::move(id).take_error();
  auto relative = library_relative_path(notes_folder, note_path);
  if (!relative) return std::move(relative).take_error();
  // Taken before the text is read, as for a daily note.
  std::string version = current_note_version(note_path);
  auto content = load_text(note_path);
  if (!content) return std::move(content).take_error();

  NoteDocument document;
  document.id = std::move(id).value();
  document.title = title_from_path(note_path);
  document.file_path = path_text(note_path);
  document.relative_path = std::move(relative).value();
  document.directory = normalize_path_string(note_path.parent_path().lexically_relative(notes_folder));
  document.kind = "library";
  document.content = std::move(content).value();
  document.updated_at_ms = updated_at_ms(note_path);
  document.version = std::move(version);
  document.other_versions = other_versions_of(note_path);
  return document;
}

Result<NoteDocument> open_library_note(const std::string& folder_path, const std::string& note_id) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const fs::path notes_folder = notes_folder_of(root.value());
  auto relative = normalize_library_note_relative_path(note_id);
  if (!relative) return std::move(relative).take_error();
  return build_library_document(notes_folder, notes_folder / relative.value());
}

}  // namespace kelpa::notes
