#include "notes/library_search.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <optional>
#include <thread>

#include "notes/library_scan.hpp"
#include "notes/paths.hpp"
#include "notes/text_search.hpp"

namespace kelpa::notes {

namespace {

// Files are read by a few threads; each keeps its buffers for the next file,
// so memory stays that of the largest file read, whatever the library's size.
constexpr unsigned kMaxReaders = 4;
// Below this many notes a second thread costs more than it saves.
constexpr std::size_t kNotesPerReader = 64;

// Reads at most kMaxSearchedBytes of a regular file. A file that can't be
// opened or read, or that is not a regular file (a pipe named "x.md" would
// otherwise block the read), gives false.
bool read_note_file(const std::string& path, std::string& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  const std::size_t expected =
      std::min(kMaxSearchedBytes, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
  // One byte more than the size, so a file that grew since is still read to
  // its end in one call more.
  if (buffer.size() < expected + 1) buffer.resize(expected + 1);
  std::size_t filled = 0;
  bool ok = true;
  while (filled < kMaxSearchedBytes) {
    if (filled == buffer.size()) buffer.resize(std::min(kMaxSearchedBytes, buffer.size() * 2));
    const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  ::close(fd);
  buffer.resize(filled);
  return ok;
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
};

// Whether the text may hold every word that is not in the title: exact for
// ASCII text (its folding is its lowering), a full folding otherwise.
bool may_hold(Reader& reader, const std::vector<std::string>& words, const std::vector<bool>& in_title) {
  bool all_in_title = true;
  for (bool b : in_title) all_in_title = all_in_title && b;
  if (all_in_title) return true;
  const bool ascii = lower_ascii(reader.content, reader.lowered);
  if (!ascii) reader.lowered = fold_case(reader.lowered);
  for (std::size_t w = 0; w < words.size(); ++w) {
    if (in_title[w]) continue;
    if (ascii && !is_ascii(words[w])) return false;
    if (!contains(reader.lowered, words[w])) return false;
  }
  return true;
}

struct Candidate {
  bool all_in_title = false;
  LibrarySearchHit hit;
};

std::optional<Candidate> search_note(Reader& reader, const NoteSummary& note, const std::vector<std::string>& words) {
  const std::string title = fold_case(note.title);
  std::vector<bool> in_title(words.size());
  bool all_in_title = true;
  for (std::size_t w = 0; w < words.size(); ++w) {
    in_title[w] = contains(title, words[w]);
    all_in_title = all_in_title && in_title[w];
  }
  if (!read_note_file(note.filePath, reader.content)) {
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
  candidate.hit.matchCount = static_cast<std::uint32_t>(std::min<std::size_t>(matches.size(), UINT32_MAX));
  candidate.hit.snippets = make_snippets(reader.content, matches, kMaxSnippets, kMaxSnippetChars);
  return candidate;
}

}  // namespace

Result<std::vector<LibrarySearchHit>> search_library_notes(const std::string& folder_path, const std::string& query) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const std::vector<std::string> words = search_words(query);
  if (words.empty()) return std::vector<LibrarySearchHit>{};
  const fs::path notes_folder = notes_folder_of(root.value());
  if (Status made = ensure_dir(notes_folder); !made) return std::move(made).take_error();
  std::vector<NoteSummary> notes;
  if (Status scanned = collect_readable_library_notes(notes_folder, notes); !scanned) {
    return std::move(scanned).take_error();
  }
  // The listing's order (newest first) is the last tie-break of the ranking.
  sort_library_notes(notes);

  // Each reader keeps only the notes it found, with their place in the
  // listing, so what is held grows with the answer, not with the library.
  std::atomic<std::size_t> next{0};
  auto work = [&](std::vector<std::pair<std::size_t, Candidate>>& found) {
    Reader reader;
    for (std::size_t i = next++; i < notes.size(); i = next++) {
      if (auto candidate = search_note(reader, notes[i], words)) found.emplace_back(i, std::move(*candidate));
    }
  };
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const auto readers = static_cast<unsigned>(
      std::clamp<std::size_t>(notes.size() / kNotesPerReader, 1, std::min(hardware, kMaxReaders)));
  std::vector<std::vector<std::pair<std::size_t, Candidate>>> found_by(readers);
  std::vector<std::thread> helpers;
  for (unsigned r = 1; r < readers; ++r) helpers.emplace_back(work, std::ref(found_by[r]));
  work(found_by[0]);
  for (auto& helper : helpers) helper.join();

  std::vector<std::pair<std::size_t, Candidate>> found;
  for (auto& part : found_by) std::move(part.begin(), part.end(), std::back_inserter(found));
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    if (a.second.all_in_title != b.second.all_in_title) return a.second.all_in_title;
    if (a.second.hit.matchCount != b.second.hit.matchCount) return a.second.hit.matchCount > b.second.hit.matchCount;
    return a.first < b.first;
  });
  std::vector<LibrarySearchHit> hits;
  for (std::size_t i = 0; i < found.size() && i < kMaxSearchHits; ++i) hits.push_back(std::move(found[i].second.hit));
  return hits;
}

}  // namespace kelpa::notes
