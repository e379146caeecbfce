#include "notes/library_search.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>
#include <thread>

#include "base/file_status.hpp"
#include "notes/date_key.hpp"
#include "notes/library_scan.hpp"
#include "notes/paths.hpp"
#include "notes/text_search.hpp"

namespace kelpa::notes {

namespace {

// Files are read by a few threads; each keeps its buffers for the next file,
// so memory stays that of the largest file read, whatever the library's size.
constexpr unsigned kMaxReaders = 4;
// Notes handed to a reader at once (few hand-overs, each a wake-up), and
// batches waiting at most.
constexpr std::size_t kBatchNotes = 256;
constexpr std::size_t kWaitingBatches = 2;

// A note handed to the readers: a day's note has no title to match.
struct Searched {
  NoteSummary note;
  bool daily = false;
};

class BatchQueue {
 public:
  explicit BatchQueue(std::size_t capacity) : capacity_(capacity) {}

  void push(std::vector<Searched> batch) {
    std::unique_lock lock(mutex_);
    not_full_.wait(lock, [&] { return waiting_.size() < capacity_; });
    waiting_.push_back(std::move(batch));
    not_empty_.notify_one();
  }
  void close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    not_empty_.notify_all();
  }
  // The next batch, or none once the queue is closed and empty.
  std::optional<std::vector<Searched>> pop() {
    std::unique_lock lock(mutex_);
    not_empty_.wait(lock, [&] { return !waiting_.empty() || closed_; });
    if (waiting_.empty()) return std::nullopt;
    std::vector<Searched> batch = std::move(waiting_.front());
    waiting_.pop_front();
    not_full_.notify_one();
    return batch;
  }

 private:
  std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable not_full_;
  std::condition_variable not_empty_;
  std::deque<std::vector<Searched>> waiting_;
  bool closed_ = false;
};

struct FdCloser {
  int fd = -1;
  FdCloser() = default;
  explicit FdCloser(int opened) : fd(opened) {}
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;
  ~FdCloser() { reset(-1); }
  void reset(int opened) {
    if (fd >= 0) ::close(fd);
    fd = opened;
  }
};

// Reads at most kMaxSearchedBytes of a regular file, opened relative to its
// folder when that is open (one path lookup per folder, not per note). A
// file that can't be opened or read, or that is not a regular file (a pipe
// named "x.md" would otherwise block the read), gives false.
bool read_note_file(int folder_fd, const std::string& path, std::string& buffer, Millis& updated) {
  constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const std::size_t slash = path.rfind('/');
  FdCloser file(folder_fd >= 0 && slash != std::string::npos ? ::openat(folder_fd, path.c_str() + slash + 1, kFlags)
                                                             : ::open(path.c_str(), kFlags));
  if (file.fd < 0) return false;
  struct stat info;
  if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  updated = modified_ms(info);
  const std::size_t expected =
      std::min(kMaxSearchedBytes, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
  if (buffer.size() < std::max<std::size_t>(expected, 1)) buffer.resize(std::max<std::size_t>(expected, 1));
  std::size_t filled = 0;
  while (filled < kMaxSearchedBytes) {
    if (filled == buffer.size()) buffer.resize(std::min(kMaxSearchedBytes, buffer.size() * 2));
    const ssize_t n = ::read(file.fd, buffer.data() + filled, buffer.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
    // The size it had when opened is what a search reads; a file that grows
    // meanwhile is being written and is read afresh on the next search.
    if (filled == expected) break;
  }
  buffer.resize(filled);
  return true;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return ::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

bool is_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

struct Reader {
  std::string content;
  std::string lowered;
  std::string folded;
};

// Whether the text may hold every word that is not in the title. The quick
// look (ASCII lowering and memmem) is exact whenever folding can't put ASCII
// where the lowering has none; otherwise the text is folded in full.
bool may_hold(Reader& reader, const std::vector<std::string>& words, const std::vector<bool>& in_title) {
  if (std::find(in_title.begin(), in_title.end(), false) == in_title.end()) return true;
  const bool ascii = lower_ascii(reader.content, reader.lowered);
  std::optional<bool> lowering_is_exact;
  bool folded = false;
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (in_title[w]) continue;
    const bool ascii_word = is_ascii(words[w]);
    if (ascii && !ascii_word) return false;
    if (ascii_word && !lowering_is_exact) lowering_is_exact = ascii || folds_apart_from_ascii(reader.content);
    if (ascii_word && *lowering_is_exact) {
      if (!contains(reader.lowered, words[w])) return false;
      continue;
    }
    if (!folded) {
      reader.folded = fold_case(reader.lowered);
      folded = true;
    }
    if (!contains(reader.folded, words[w])) return false;
  }
  return true;
}

struct Candidate {
  bool all_in_title = false;
  LibrarySearchHit hit;
};

std::optional<Candidate> search_note(Reader& reader, int folder_fd, const Searched& searched,
                                     const std::vector<std::string>& words) {
  const NoteSummary& note = searched.note;
  std::vector<bool> in_title(words.size());
  if (!searched.daily) {
    const std::string title = fold_case(note.title);
    for (std::size_t w = 0; w < words.size(); ++w) in_title[w] = contains(title, words[w]);
  }
  const bool all_in_title = std::find(in_title.begin(), in_title.end(), false) == in_title.end();
  Millis updated = 0;
  if (!read_note_file(folder_fd, note.file_path, reader.content, updated)) {
    // A note that can't be read is still found by its title.
    if (!all_in_title) return std::nullopt;
    reader.content.clear();
  }
  if (!may_hold(reader, words, in_title)) return std::nullopt;

  const std::vector<WordMatch> matches = find_word_matches(reader.content, words);
  std::vector<bool> found = in_title;
  for (const WordMatch& m : matches) found[m.word] = true;
  if (std::find(found.begin(), found.end(), false) != found.end()) return std::nullopt;

  Candidate candidate;
  candidate.all_in_title = all_in_title;
  candidate.hit.note = note;
  candidate.hit.note.updated_at_ms = updated;
  candidate.hit.match_count = static_cast<std::uint32_t>(std::min<std::size_t>(matches.size(), UINT32_MAX));
  candidate.hit.snippets = make_snippets(reader.content, matches, kMaxSnippets, kMaxSnippetChars);
  if (searched.daily) candidate.hit.kind = "daily";
  return candidate;
}

std::string_view folder_of(const std::string& file_path) {
  const std::size_t slash = file_path.rfind('/');
  return slash == std::string::npos ? std::string_view() : std::string_view(file_path).substr(0, slash);
}

// Best first: every word in the title, then the most matches, then as the
// listing orders notes (most recently changed, then by path).
bool better(const Candidate& a, const Candidate& b) {
  if (a.all_in_title != b.all_in_title) return a.all_in_title;
  if (a.hit.match_count != b.hit.match_count) return a.hit.match_count > b.hit.match_count;
  if (a.hit.note.updated_at_ms != b.hit.note.updated_at_ms) return a.hit.note.updated_at_ms > b.hit.note.updated_at_ms;
  return a.hit.note.relative_path < b.hit.note.relative_path;
}

// Every day's note in the daily folder: the files named for a real date.
// A missing or unreadable folder has none.
void visit_daily_notes(const fs::path& daily_folder, const std::function<void(NoteSummary&&)>& visit) {
  DIR* folder = ::opendir(daily_folder.c_str());
  if (folder == nullptr) return;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name.size() != 13 || !name.ends_with(".md")) continue;
    const std::string key(name.substr(0, 10));
    if (!is_valid_date_key(key)) continue;
    if (entry->d_type != DT_REG && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
    NoteSummary note;
    note.id = key;
    note.title = key;
    note.file_path = path_text(daily_folder / std::string(name));
    note.relative_path = std::string(name);
    note.directory = std::string(kDailyFolder);
    visit(std::move(note));
  }
  ::closedir(folder);
}

Result<std::vector<LibrarySearchHit>> search(const std::string& folder_path, const std::string& query,
                                             bool with_days) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const std::vector<std::string> words = search_words(query);
  if (words.empty()) return std::vector<LibrarySearchHit>{};
  const fs::path notes_folder = notes_folder_of(root.value());
  if (Status made = ensure_dir(notes_folder); !made) return std::move(made).take_error();

  // The walk hands notes in batches to a few readers, which open each folder
  // once per batch. Only a few batches wait at a time, and each reader
  // keeps only the notes it found, so what is held grows with the answer,
  // not with the library.
  BatchQueue queue(kWaitingBatches);
  auto work = [&](std::vector<Candidate>& found) {
    Reader reader;
    while (auto batch = queue.pop()) {
      std::string folder;
      FdCloser folder_fd;
      for (const Searched& searched : *batch) {
        const NoteSummary& note = searched.note;
        if (folder_fd.fd < 0 || folder_of(note.file_path) != folder) {
          folder = folder_of(note.file_path);
          folder_fd.reset(folder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        if (auto candidate = search_note(reader, folder_fd.fd, searched, words)) {
          found.push_back(std::move(*candidate));
        }
      }
    }
  };
  const unsigned readers = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxReaders);
  std::vector<std::vector<Candidate>> found_by(readers);
  std::vector<std::thread> threads;
  for (unsigned r = 0; r < readers; ++r) threads.emplace_back(work, std::ref(found_by[r]));
  std::vector<Searched> batch;
  auto hand_over = [&](bool daily) {
    return [&, daily](NoteSummary&& note) {
      batch.push_back(Searched{std::move(note), daily});
      if (batch.size() == kBatchNotes) {
        queue.push(std::move(batch));
        batch.clear();
      }
    };
  };
  Status scanned = visit_readable_library_notes(notes_folder, hand_over(false));
  if (with_days && scanned) visit_daily_notes(root.value() / kDailyFolder, hand_over(true));
  if (!batch.empty()) queue.push(std::move(batch));
  queue.close();
  for (auto& thread : threads) thread.join();
  if (!scanned) return std::move(scanned).take_error();

  std::vector<Candidate> found;
  for (auto& part : found_by) std::move(part.begin(), part.end(), std::back_inserter(found));
  std::sort(found.begin(), found.end(), better);
  std::vector<LibrarySearchHit> hits;
  for (std::size_t i = 0; i < found.size() && i < kMaxSearchHits; ++i) {
    if (with_days && found[i].hit.kind.empty()) found[i].hit.kind = "library";
    hits.push_back(std::move(found[i].hit));
  }
  return hits;
}

}  // namespace

Result<std::vector<LibrarySearchHit>> search_library_notes(const std::string& folder_path, const std::string& query) {
  return search(folder_path, query, false);
}

Result<std::vector<LibrarySearchHit>> search_notes(const std::string& folder_path, const std::string& query) {
  return search(folder_path, query, true);
}

}  // namespace kelpa::notes
