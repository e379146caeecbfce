// One full-text search of a large notebook (the library and the days, as the
// page's search asks for them) against the command-line tools people would
// otherwise reach for: `grep -rilF WORD NOTEBOOK` and ripgrep's
// `rg -il -F WORD NOTEBOOK`, on the same files in the same run, warm cache.
// 100,000 notes of realistic Markdown (about 400 MB) in 5,000 folders and
// ten years of daily notes; the word is in about 1 % of them. Also prints
// how much the process's peak memory grows during one search, on this
// notebook and on one with a quarter of its notes, so a growth with the
// library's size shows as a ratio above one.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "notes/library_search.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 5000;
constexpr int kDays = 3650;
constexpr int kNotesPerFolder = 20;
constexpr int kRuns = 7;
constexpr const char* kWord = "zeppelin";
// For the memory figure: a word in no note, so both libraries answer the same
// (nothing) and only the search's own working memory shows.
constexpr const char* kAbsentWord = "quokka";

// A small deterministic generator, so every run searches the same library.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  }
  std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
};

const std::vector<std::string> kWords = {
    "the", "a", "and", "to", "of", "in", "for", "on", "with", "is", "that", "it", "we", "this", "be", "are", "as",
    "meeting", "project", "notes", "review", "budget", "plan", "team", "client", "design", "release", "draft",
    "schedule", "garden", "recipe", "travel", "book", "idea", "question", "answer", "deadline", "invoice",
    "report", "summary", "follow", "up", "next", "week", "monday", "friday", "call", "email", "update", "list",
    "server", "deploy", "config", "test", "bug", "fix", "feature", "user", "page", "sidebar", "search", "folder",
    "should", "could", "would", "maybe", "really", "important", "remember", "check", "later", "today", "tomorrow",
};
// Some notes carry text beyond ASCII, as real ones do: names, places,
// typography, another language now and then.
const std::vector<std::string> kNonAscii = {
    "café", "naïve", "Zürich", "Straße", "déjà vu", "—", "“quoted”", "…", "São Paulo", "Ελλάδα", "東京", "crème brûlée",
};

std::string sentence(Random& random, bool non_ascii) {
  std::string text;
  const std::size_t words = 6 + random.below(14);
  for (std::size_t i = 0; i < words; ++i) {
    if (i) text += ' ';
    if (non_ascii && random.below(12) == 0) {
      text += kNonAscii[random.below(kNonAscii.size())];
    } else {
      std::string word = kWords[random.below(kWords.size())];
      if (i == 0) word[0] = static_cast<char>(word[0] - 32);
      text += word;
    }
  }
  return text + ".";
}

// About 4 KB of Markdown: a heading, paragraphs, a list, a link, sometimes a
// code block and a task list.
std::string note_text(Random& random, int number, bool with_word) {
  const bool non_ascii = random.below(5) == 0;
  std::string text = "# " + sentence(random, non_ascii) + "\n\n";
  std::size_t word_at = with_word ? 600 + random.below(2800) : std::string::npos;
  while (text.size() < 4000) {
    switch (random.below(6)) {
      case 0:
        text += "## " + sentence(random, non_ascii) + "\n\n";
        break;
      case 1:
        for (int i = 0; i < 3; ++i) text += "- " + sentence(random, non_ascii) + "\n";
        text += "\n";
        break;
      case 2:
        text += "- [ ] " + sentence(random, false) + "\n- [x] " + sentence(random, false) + "\n\n";
        break;
      case 3:
        text += "See [note " + std::to_string(number) + "](../folder-" + std::to_string(number % 97) +
                "/note-1.md) and **" + sentence(random, non_ascii) + "**\n\n";
        break;
      case 4:
        if (random.below(3) == 0) {
          text += "```js\nconst value = load(\"config\");\nconsole.log(value);\n```\n\n";
          break;
        }
        [[fallthrough]];
      default:
        text += sentence(random, non_ascii) + " " + sentence(random, non_ascii) + " " + sentence(random, non_ascii) +
                "\n\n";
    }
    if (text.size() > word_at) {
      text += (random.below(2) ? "The Zeppelin flew over " : "Booked the zeppelin tour ") + sentence(random, false) +
              "\n\n";
      word_at = std::string::npos;
    }
  }
  return text;
}

// Returns the bytes written.
std::size_t make_library(const fs::path& notes, int folders, Random& random) {
  std::size_t bytes = 0;
  int number = 0;
  for (const fs::path& folder : kelpa::bench::make_library_folders(notes, folders)) {
    for (int n = 0; n < kNotesPerFolder; ++n, ++number) {
      const std::string text = note_text(random, number, number % 100 == 37);
      std::ofstream(folder / ("note-" + std::to_string(n) + ".md"), std::ios::binary) << text;
      bytes += text.size();
    }
  }
  return bytes;
}

// Ten years of days before 2026-12-16, one note each; returns the bytes.
std::size_t make_days(const fs::path& daily, Random& random) {
  fs::create_directories(daily);
  std::size_t bytes = 0;
  const auto last = std::chrono::sys_days{std::chrono::year{2026} / 12 / 16};
  for (int n = 0; n < kDays; ++n) {
    const std::chrono::year_month_day day{last - std::chrono::days{n}};
    char name[32];
    std::snprintf(name, sizeof name, "%04d-%02u-%02u.md", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    const std::string text = note_text(random, n, n % 100 == 53);
    std::ofstream(daily / name, std::ios::binary) << text;
    bytes += text.size();
  }
  return bytes;
}

void run_program(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "couldn't start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
}

bool have_program(const char* name) {
  const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

double median_ms(const std::function<void()>& work) {
  work();  // warm the caches once
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const double start = kelpa::bench::now_ms();
    work();
    times.push_back(kelpa::bench::now_ms() - start);
  }
  return kelpa::bench::median(times);
}

std::size_t search(const fs::path& root, const char* word = kWord) {
  auto hits = kelpa::notes::search_notes(root.string(), word);
  if (!hits) {
    std::fprintf(stderr, "%s\n", hits.error().c_str());
    std::exit(1);
  }
  return hits->size();
}

// How far one search raises the peak resident memory above where it was.
double peak_growth_kib(const fs::path& root) {
  if (!kelpa::bench::reset_peak_rss()) return -1;
  const long long before = kelpa::bench::peak_rss_bytes();
  search(root, kAbsentWord);
  return static_cast<double>(kelpa::bench::peak_rss_bytes() - before) / 1024.0;
}

}  // namespace

int main() {
  const fs::path base = fs::temp_directory_path() / ("kelpa-bench-search-" + std::to_string(::getpid()));
  const fs::path big = base / "big";
  const fs::path small = base / "small";
  Random random{0x9E3779B97F4A7C15ull};
  const double made_at = kelpa::bench::now_ms();
  const std::size_t bytes = make_library(big / "notes", kFolders, random) + make_days(big / "daily", random);
  make_library(small / "notes", kFolders / 4, random);
  make_days(small / "daily", random);
  const double made_ms = kelpa::bench::now_ms() - made_at;

  // Memory first, in a process that has searched only an empty notebook (so
  // the text tables and threads are there already): the small library, then
  // the large one, which may only add what it needs beyond the small one's.
  fs::create_directories(base / "empty" / "notes");
  fs::create_directories(base / "empty" / "daily");
  search(base / "empty", kAbsentWord);
  const double small_growth = peak_growth_kib(small);
  const double big_growth = peak_growth_kib(big);

  std::size_t found = 0;
  const double ours = median_ms([&] { found = search(big); });
  const std::string notebook = big.string();
  std::printf("notebook of %d library notes in %d folders and %d days, %.1f MB of Markdown (written in %.0f ms); "
              "\"%s\" in %zu notes; median of %d warm runs\n",
              kFolders * kNotesPerFolder, kFolders, kDays, static_cast<double>(bytes) / 1e6, made_ms, kWord, found,
              kRuns);
  const double grep = median_ms([&] { run_program({"grep", "-rilF", kWord, notebook}); });
  kelpa::bench::report("search_notes vs grep -rilF", ours, grep, "ms", 1.0);
  if (have_program("rg")) {
    const double rg = median_ms([&] { run_program({"rg", "-il", "-F", kWord, notebook}); });
    kelpa::bench::report("search_notes vs rg -il -F", ours, rg, "ms", 1.0);
  } else {
    std::printf("search_notes vs rg -il -F: skipped, ripgrep is not installed (scripts/setup.sh installs it)\n");
  }
  if (big_growth < 0) {
    std::printf("peak memory growth: skipped, /proc/self/clear_refs can't be written here\n");
  } else {
    // The large library's growth adds to the small one's, which it reuses;
    // the word is in no note, so no answer is held. A floor of 64 KiB on the
    // baseline keeps a near-zero growth from dividing into noise.
    kelpa::bench::report("peak memory growth of one search, 100,000 notes vs 25,000 notes", small_growth + big_growth,
                         std::max(small_growth, 64.0), "KiB", 1.5);
  }

  std::error_code ignored;
  fs::remove_all(base, ignored);
  return 0;
}
