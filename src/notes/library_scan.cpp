#include "notes/library_scan.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "base/file_status.hpp"
#include "notes/library_entries.hpp"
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
  // A number the visitor may give the folder being listed (its entry, say);
  // each folder starts without one, and its own comes back after a subfolder.
  static constexpr std::size_t kNoTag = static_cast<std::size_t>(-1);
  std::size_t folder_tag() const { return folder_tag_; }
  void set_folder_tag(std::size_t tag) { folder_tag_ = tag; }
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
    folder_tag_ = kNoTag;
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
    const std::size_t tag = folder_tag_;
    folder_tag_ = kNoTag;
    if (path_.empty() || path_.back() != '/') path_ += '/';
    path_.append(name);
    // A name that is not UTF-8 is left out of library texts, as everywhere.
    if (is_valid_utf8(name)) relative_ = join_library_text(relative_, name);
    Status status = walk_open(fd, visit);
    path_.resize(path_size);
    relative_.resize(relative_size);
    folder_tag_ = tag;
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
  std::size_t folder_tag_ = kNoTag;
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

// What one directory entry is to the note listing: a folder to enter, a
// note (with its time when times are read), or nothing.
struct NoteEntryVerdict {
  enum class What { skip, folder, note } what = What::skip;
  Millis updated = 0;
};

NoteEntryVerdict judge_note_entry(int folder_fd, const dirent& entry, bool read_times) {
  using What = NoteEntryVerdict::What;
  const std::string_view name = entry.d_name;
  // A name that is not UTF-8 has no library text of its own: it would
  // share one with another entry. It is left out, and so is what is in it.
  if (!is_valid_utf8(name)) return {};
  const bool note_name = is_note_file_name(name) && stem_of_note_name(name) != "." && stem_of_note_name(name) != "..";
  const EntryKind kind = kind_of(folder_fd, entry, false);
  if (kind.is_folder) return {What::folder};
  if (!note_name || is_special_file(entry.d_type)) return {};
  if (kind.has_info && !S_ISREG(kind.info.st_mode)) return {};
  if (!read_times) return {What::note};
  if (kind.has_info) return {What::note, modified_ms(kind.info)};
  struct stat info;
  // A note that vanished since the folder was read is still listed.
  if (::fstatat(folder_fd, entry.d_name, &info, 0) != 0) return {What::note};
  if (!S_ISREG(info.st_mode)) return {};
  return {What::note, modified_ms(info)};
}

// Finds the notes; `add(walk, name, updated_at_ms)` takes each one.
template <class AddNote>
struct NoteVisitor {
  AddNote add;
  bool read_times = true;

  Status operator()(LibraryWalk& walk, int folder_fd, const dirent& entry) {
    const NoteEntryVerdict verdict = judge_note_entry(folder_fd, entry, read_times);
    switch (verdict.what) {
      case NoteEntryVerdict::What::folder:
        return walk.descend(folder_fd, entry.d_name, *this);
      case NoteEntryVerdict::What::note:
        return add(walk, entry.d_name, verdict.updated);
      case NoteEntryVerdict::What::skip:
        break;
    }
    return ok_status();
  }
};

template <class AddNote>
NoteVisitor(AddNote, bool) -> NoteVisitor<AddNote>;

// The note walk on several threads. Folders wait on one shared stack; a
// thread lists one folder whole (its notes into the thread's own entries,
// its subfolders onto the stack) and takes the next, so the metadata reads,
// most of a listing's time, spread over the cores. Notes are found in
// another order than the serial walk finds them, which the listing's sort
// makes no difference to (no two notes share a relative path). A failure is
// kept with its place in the serial walk's order, and the first of them is
// the one reported: the one the serial walk would have stopped at.
class ParallelNoteWalk {
 public:
  explicit ParallelNoteWalk(std::string_view failure_prefix) : failure_prefix_(failure_prefix) {}

  Status run(const fs::path& notes_folder, unsigned threads, LibraryNoteEntries& entries) {
    std::string root = notes_folder.native();
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    waiting_.push_back(Task{std::move(root), std::string(), {}, {}});
    std::vector<LibraryNoteEntries> found(std::max(threads, 1u));
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < found.size(); ++i) {
      try {
        helpers.emplace_back([this, &found, i] { work(found[i]); });
      } catch (const std::system_error&) {
        break;  // fewer threads do the same work
      }
    }
    work(found[0]);
    for (auto& helper : helpers) helper.join();
    for (auto& part : found) {
      const auto base = static_cast<std::uint32_t>(entries.folders.size());
      for (auto& folder : part.folders) entries.folders.push_back(std::move(folder));
      for (auto& note : part.notes) {
        note.folder += base;
        entries.notes.push_back(std::move(note));
      }
    }
    if (failure_) return os_error(failure_prefix_, failure_->second);
    return ok_status();
  }

 private:
  struct Task {
    std::string path;      // absolute
    std::string relative;  // library-relative text
    std::vector<FolderIdentity> ancestors;
    // The entry numbers leading here from the walk's start: ordered as
    // these vectors compare, folders come as the serial walk meets them.
    std::vector<std::uint32_t> place;
  };

  void work(LibraryNoteEntries& found) {
    std::vector<Task> more;
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return !waiting_.empty() || busy_ == 0; });
      if (waiting_.empty()) return;  // nothing waits and no one can add more
      Task task = std::move(waiting_.back());
      waiting_.pop_back();
      ++busy_;
      lock.unlock();
      list(std::move(task), found, more);
      lock.lock();
      --busy_;
      for (auto& next : more) waiting_.push_back(std::move(next));
      more.clear();
      changed_.notify_all();
    }
  }

  void fail(std::vector<std::uint32_t> place, int errnum) {
    std::lock_guard lock(mutex_);
    if (!failure_ || place < failure_->first) failure_.emplace(std::move(place), errnum);
  }

  void list(Task task, LibraryNoteEntries& found, std::vector<Task>& more) {
    const int fd = ::open(task.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return fail(std::move(task.place), errno);
    struct stat info;
    if (::fstat(fd, &info) != 0) {
      const int errnum = errno;
      ::close(fd);
      return fail(std::move(task.place), errnum);
    }
    const FolderIdentity identity{info.st_dev, info.st_ino};
    if (std::find(task.ancestors.begin(), task.ancestors.end(), identity) != task.ancestors.end()) {
      ::close(fd);
      return;
    }
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
      const int errnum = errno;
      ::close(fd);
      return fail(std::move(task.place), errnum);
    }
    task.ancestors.push_back(identity);
    const std::string prefix = task.path.empty() || task.path.back() != '/' ? task.path + '/' : task.path;
    std::size_t folder = LibraryWalk::kNoTag;
    std::uint32_t number = 0;
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(dir.get());
      if (entry == nullptr) {
        if (errno != 0) fail(place_of(task.place, number + 1), errno);
        return;
      }
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      ++number;
      const NoteEntryVerdict verdict = judge_note_entry(::dirfd(dir.get()), *entry, true);
      if (verdict.what == NoteEntryVerdict::What::folder) {
        more.push_back(Task{prefix + entry->d_name, join_library_text(task.relative, entry->d_name), task.ancestors,
                            place_of(task.place, number)});
      } else if (verdict.what == NoteEntryVerdict::What::note) {
        // A folder gets its entry with its first note, as in the serial walk.
        if (folder == LibraryWalk::kNoTag) {
          folder = found.folders.size();
          found.folders.push_back(LibraryFolderEntry{task.relative, task.path});
        }
        found.notes.push_back(
            LibraryNoteEntry{std::string(entry->d_name), verdict.updated, static_cast<std::uint32_t>(folder), {}});
      }
    }
  }

  static std::vector<std::uint32_t> place_of(const std::vector<std::uint32_t>& parent, std::uint32_t number) {
    std::vector<std::uint32_t> place;
    place.reserve(parent.size() + 1);
    place = parent;
    place.push_back(number);
    return place;
  }

  std::string_view failure_prefix_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Task> waiting_;
  std::size_t busy_ = 0;
  std::optional<std::pair<std::vector<std::uint32_t>, int>> failure_;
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

Status collect_library_note_entries(const fs::path& notes_folder, const fs::path& folder, LibraryNoteEntries& entries) {
  LibraryWalk walk(notes_folder, kScanNotesFailed);
  const auto add = [&entries](LibraryWalk& walk, std::string_view name, Millis updated) {
    // A folder gets its entry with its first note, so folders without notes
    // cost nothing further.
    if (walk.folder_tag() == LibraryWalk::kNoTag) {
      walk.set_folder_tag(entries.folders.size());
      entries.folders.push_back(LibraryFolderEntry{walk.relative(), walk.path()});
    }
    entries.notes.push_back(LibraryNoteEntry{std::string(name), updated, static_cast<std::uint32_t>(walk.folder_tag()), {}});
    return ok_status();
  };
  return walk.walk_from(folder, NoteVisitor{add, true});
}

Status collect_library_note_entries_in_parallel(const fs::path& notes_folder, unsigned threads,
                                                LibraryNoteEntries& entries) {
  return ParallelNoteWalk(kScanNotesFailed).run(notes_folder, threads, entries);
}

Status visit_readable_library_notes(const fs::path& notes_folder, const std::function<void(NoteSummary&&)>& visit) {
  LibraryWalk walk(notes_folder, kScanNotesFailed, true);
  std::vector<NoteSummary> held;
  const auto add = [&held, &visit](LibraryWalk& walk, std::string_view name, Millis updated) {
    Status appended = append_note(walk, name, updated, held);
    if (appended) {
      visit(std::move(held.back()));
      held.pop_back();
    }
    return appended;
  };
  return walk.walk_from(notes_folder, NoteVisitor{add, false});
}

Status collect_library_folders(const fs::path& notes_folder, const fs::path& folder,
                               std::vector<FolderSummary>& folders) {
  LibraryWalk walk(notes_folder, kScanFoldersFailed);
  return walk.walk_from(folder, FolderVisitor{folders});
}

void sort_library_folders(std::vector<FolderSummary>& folders) {
  std::stable_sort(folders.begin(), folders.end(), [](const FolderSummary& a, const FolderSummary& b) {
    return bytewise_less(a.relative_path, b.relative_path);
  });
}

Result<std::vector<NoteSummary>> list_library_notes(const std::string& folder_path) {
  auto entries = list_library_note_entries(folder_path);
  if (!entries) return std::move(entries).take_error();
  std::vector<NoteSummary> notes;
  notes.reserve(entries->notes.size());
  for (const LibraryNoteEntry& note : entries->notes) notes.push_back(summary_of(entries.value(), note));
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
