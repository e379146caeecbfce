// How long one listing of a large library takes, beside what `find` needs for
// the same walk with the same metadata reads. 10,000 notes in 500 folders
// nested up to four deep. Prints each figure as a ratio to its baseline;
// the target is at most 1.0.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "notes/notebook.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 500;
constexpr int kNotesPerFolder = 20;
constexpr int kRuns = 7;

// Folder i hangs below folder i/5 when that one is less than four deep, so
// the tree is both wide and nested.
std::vector<fs::path> make_library(const fs::path& notes) {
  std::vector<fs::path> folders;
  std::vector<int> depth;
  for (int i = 0; i < kFolders; ++i) {
    const int parent = i / 5 - 1;
    const bool nested = parent >= 0 && depth[static_cast<std::size_t>(parent)] < 4;
    const fs::path base = nested ? folders[static_cast<std::size_t>(parent)] : notes;
    folders.push_back(base / ("folder-" + std::to_string(i)));
    depth.push_back(nested ? depth[static_cast<std::size_t>(parent)] + 1 : 1);
    fs::create_directories(folders.back());
    for (int n = 0; n < kNotesPerFolder; ++n) {
      std::ofstream(folders.back() / ("note-" + std::to_string(n) + ".md")) << "# Note " << n << "\n";
    }
  }
  return folders;
}

double milliseconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median_ms(const std::function<void()>& work) {
  work();  // warm the caches once
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) times.push_back(milliseconds(work));
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// The shell script gets the folder as "$1", so no path is ever quoted into it.
void run_shell(const std::string& script, const fs::path& folder) {
  std::vector<std::string> args = {"sh", "-c", script, "sh", folder.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv.data(), environ) != 0) {
    std::perror("sh");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

void report(const char* name, double ms, const char* baseline_name, double baseline_ms) {
  std::printf("%-22s %8.1f ms   %-34s %8.1f ms   ratio %.2f (target <= 1.0)\n", name, ms, baseline_name,
              baseline_ms, ms / baseline_ms);
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("kelpa-bench-library-" + std::to_string(::getpid()));
  const fs::path notes = root / "notes";
  make_library(notes);

  std::size_t listed_notes = 0, listed_folders = 0;
  const double notes_ms = median_ms([&] {
    auto listed = kelpa::list_library_notes(root.string());
    if (!listed) std::fprintf(stderr, "%s\n", listed.error().c_str()), std::exit(1);
    listed_notes = listed->size();
  });
  const double find_notes_ms =
      median_ms([&] { run_shell("find \"$1\" -name '*.md' -printf '%T@ %P\\n' | sort > /dev/null", notes); });
  const double folders_ms = median_ms([&] {
    auto listed = kelpa::list_library_folders(root.string());
    if (!listed) std::fprintf(stderr, "%s\n", listed.error().c_str()), std::exit(1);
    listed_folders = listed->size();
  });
  const double find_folders_ms = median_ms([&] { run_shell("find \"$1\" -type d > /dev/null", notes); });

  std::printf("library of %zu notes in %zu folders, median of %d runs\n", listed_notes, listed_folders, kRuns);
  report("list_library_notes", notes_ms, "find -name '*.md' -printf | sort", find_notes_ms);
  report("list_library_folders", folders_ms, "find -type d", find_folders_ms);

  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
