// How long one listing of a large library takes, beside what `find` needs for
// the same walk with the same metadata reads: the scan alone, and the whole
// kelpa-invoke process that answers the JSON. 100,000 notes in 5,000 folders
// nested up to four deep. Prints each figure as a ratio to its baseline;
// the target is at most 1.0.
#include <spawn.h>
#include <sys/resource.h>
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

#include "bench_support.hpp"
#include "commands/grouped_listing.hpp"
#include "commands/json_writer.hpp"
#include "notes/notebook.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 5000;
constexpr int kNotesPerFolder = 20;
constexpr int kRuns = 7;

std::vector<fs::path> make_library(const fs::path& notes) {
  std::vector<fs::path> folders = kelpa::bench::make_library_folders(notes, kFolders);
  for (const fs::path& folder : folders) {
    for (int n = 0; n < kNotesPerFolder; ++n) {
      std::ofstream(folder / ("note-" + std::to_string(n) + ".md")) << "# Note " << n << "\n";
    }
  }
  return folders;
}

double cpu_ms(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const long micros = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L + usage.ru_utime.tv_usec +
                      usage.ru_stime.tv_usec;
  return static_cast<double>(micros) / 1e3;
}

// Median wall time, and median processor time (ours, or the child processes'
// for a baseline run through the shell), which varies less on a shared
// machine.
struct Timing {
  double wall_ms;
  double cpu_ms;
};

Timing measure(const std::function<void()>& work, int who) {
  work();  // warm the caches once
  std::vector<double> walls, cpus;
  for (int i = 0; i < kRuns; ++i) {
    const double cpu_before = cpu_ms(who);
    const double start = kelpa::bench::now_ms();
    work();
    walls.push_back(kelpa::bench::now_ms() - start);
    cpus.push_back(cpu_ms(who) - cpu_before);
  }
  return Timing{kelpa::bench::median(walls), kelpa::bench::median(cpus)};
}

// The shell script gets the folder as "$1" (and any more as "$2"...), so no
// path is ever quoted into it.
void run_shell(const std::string& script, const fs::path& folder, const std::vector<std::string>& more = {}) {
  std::vector<std::string> args = {"sh", "-c", script, "sh", folder.string()};
  args.insert(args.end(), more.begin(), more.end());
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

void report(const std::string& name, Timing ours, Timing baseline) {
  kelpa::bench::report(name.c_str(), ours.wall_ms, baseline.wall_ms, "ms", 1.0);
  kelpa::bench::report((name + " (processor time)").c_str(), ours.cpu_ms, baseline.cpu_ms, "ms", 1.0);
}

}  // namespace

int main() {
  const fs::path root = fs::temp_directory_path() / ("kelpa-bench-library-" + std::to_string(::getpid()));
  const fs::path notes = root / "notes";
  make_library(notes);

  std::size_t listed_notes = 0, listed_folders = 0;
  const Timing notes_time = measure([&] {
    auto listed = kelpa::notes::list_library_notes(root.string());
    if (!listed) std::fprintf(stderr, "%s\n", listed.error().c_str()), std::exit(1);
    listed_notes = listed->size();
  }, RUSAGE_SELF);
  // The answer the page asks for, walk and JSON, without a process around it.
  std::size_t grouped_bytes = 0;
  const Timing grouped_answer_time = measure([&] {
    auto listed = kelpa::commands::list_library_notes_grouped(root.string());
    if (!listed) std::fprintf(stderr, "%s\n", listed.error().c_str()), std::exit(1);
    kelpa::commands::JsonWriter out;
    write_json(out, listed.value());
    grouped_bytes = out.text().size();
  }, RUSAGE_SELF);
  const Timing find_notes_time = measure(
      [&] { run_shell("find \"$1\" -name '*.md' -printf '%T@ %P\\n' | sort > /dev/null", notes); }, RUSAGE_CHILDREN);
  const Timing folders_time = measure([&] {
    auto listed = kelpa::notes::list_library_folders(root.string());
    if (!listed) std::fprintf(stderr, "%s\n", listed.error().c_str()), std::exit(1);
    listed_folders = listed->size();
  }, RUSAGE_SELF);
  const Timing find_folders_time = measure([&] { run_shell("find \"$1\" -type d > /dev/null", notes); }, RUSAGE_CHILDREN);

  // The whole path as a caller sees it: a process that starts, walks,
  // builds the records and writes them as JSON, against find and sort in
  // their own processes. Both run through sh alike.
  const std::string invoke = (fs::read_symlink("/proc/self/exe").parent_path() / "kelpa-invoke").string();
  const std::string invoke_args = "{\"folderPath\":" + kelpa::commands::json_quote(root.string()) + "}";
  const Timing invoke_time = measure(
      [&] { run_shell("\"$2\" list_library_notes \"$3\" > /dev/null", notes, {invoke, invoke_args}); },
      RUSAGE_CHILDREN);
  // The form the page asks for: the same listing grouped by folder.
  const Timing grouped_time = measure(
      [&] { run_shell("\"$2\" list_library_notes_grouped \"$3\" > /dev/null", notes, {invoke, invoke_args}); },
      RUSAGE_CHILDREN);
  const Timing find_sort_time = measure(
      [&] { run_shell("find \"$1\" -name '*.md' -printf '%T@ %p\\n' | sort > /dev/null", notes); }, RUSAGE_CHILDREN);

  std::printf("library of %zu notes in %zu folders, median of %d runs\n", listed_notes, listed_folders, kRuns);
  report("list_library_notes vs find -name '*.md' -printf | sort", notes_time, find_notes_time);
  report("list_library_notes_grouped as JSON (" + std::to_string(grouped_bytes) + " bytes) vs find -printf | sort",
         grouped_answer_time, find_sort_time);
  report("list_library_folders vs find -type d", folders_time, find_folders_time);
  report("kelpa-invoke list_library_notes (JSON out) vs find -printf | sort", invoke_time, find_sort_time);
  report("kelpa-invoke list_library_notes_grouped (JSON out) vs find -printf | sort", grouped_time, find_sort_time);

  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
