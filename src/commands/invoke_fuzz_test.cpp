// Every command through the real kelpa-invoke with random and malformed
// arguments: wrong types and structure, NUL and other control characters,
// long texts, odd paths inside a scratch notebook. Each call must answer
// within a second of processor time (and five seconds of any time) with JSON (exit 0) or a message (exit 1), never
// crash or end by a signal, and nothing may change outside the scratch folder. The sanitizer build runs the same test
// under AddressSanitizer and UndefinedBehaviorSanitizer.
//
// The run is bounded: KELPA_FUZZ_CALLS calls (400 by default) or two minutes,
// whichever ends first. The seed is fixed unless KELPA_FUZZ_SEED gives one;
// a failure prints the seed, the call's number and its arguments.
#include <gtest/gtest.h>
#include <simdjson.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "commands/command_table.hpp"
#include "commands/json_writer.hpp"
#include "testing/invoke.hpp"
#include "testing/temp_dir.hpp"

namespace kelpa::commands {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kFixedSeed = 19;
constexpr double kAnswerWithinMs = 1000;
// The font list is fontconfig's reading of every installed font's
// description, which takes longer than a second under the sanitizers on a
// home without a font cache; it touches no note and still must answer.
constexpr double kFontsWithinMs = 5000;
constexpr auto kRunBudget = std::chrono::seconds(120);

// Processor time of the finished child processes so far.
double children_cpu_ms() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  return std::strtoull(text, nullptr, 10);
}

// The arguments each command reads, with the type it expects.
enum class Kind { string, optional_string, boolean, bytes };
const std::map<std::string, std::vector<std::pair<std::string, Kind>>>& command_keys() {
  static const std::map<std::string, std::vector<std::pair<std::string, Kind>>> keys = {
      {"open_daily_note",
       {{"folderPath", Kind::string},
        {"dateKey", Kind::string},
        {"templatePath", Kind::optional_string},
        {"carryTasks", Kind::boolean}}},
      {"list_library_notes", {{"folderPath", Kind::string}}},
      {"list_library_notes_grouped", {{"folderPath", Kind::string}}},
      {"list_library_folders", {{"folderPath", Kind::string}}},
      {"open_library_note", {{"folderPath", Kind::string}, {"noteId", Kind::string}}},
      {"create_library_note",
       {{"folderPath", Kind::string}, {"title", Kind::string}, {"directory", Kind::optional_string}}},
      {"create_library_folder", {{"folderPath", Kind::string}, {"directory", Kind::string}}},
      {"rename_library_note", {{"folderPath", Kind::string}, {"noteId", Kind::string}, {"title", Kind::string}}},
      {"delete_library_folder", {{"folderPath", Kind::string}, {"directory", Kind::string}}},
      {"delete_note", {{"filePath", Kind::string}}},
      {"save_note", {{"filePath", Kind::string}, {"content", Kind::string}}},
      {"save_pasted_image",
       {{"noteFilePath", Kind::string}, {"bytes", Kind::bytes}, {"mimeType", Kind::optional_string}}},
      {"reveal_note_in_finder", {{"filePath", Kind::string}}},
      {"open_note_in_default_app", {{"filePath", Kind::string}}},
      {"toggle_main_window", {}},
      {"hide_main_window", {}},
      {"set_panel_auto_hide", {{"enabled", Kind::boolean}}},
      {"sync_global_shortcut", {{"shortcut", Kind::string}}},
      {"list_system_fonts", {}},
      {"save_clipboard_image", {{"noteFilePath", Kind::string}}},
  };
  return keys;
}

// Path-like and name-like texts, many of them hostile. The library texts
// (noteId, directory, title) may try to climb out: the commands must refuse
// that. Notebook roots and file paths are the page's own choice, so they are
// kept inside the scratch folder, however odd.
const std::vector<std::string>& odd_names() {
  static const std::vector<std::string> names = {
      "",
      " ",
      "a",
      "plan",
      "plan.md",
      "Plan.MD",
      ".md",
      "..",
      ".",
      "../x",
      "./x",
      "a/../../b",
      "../../outside/x",
      "/",
      "//",
      "a//b/",
      "a/./b",
      "~",
      "-rf",
      "*",
      "$(touch pwned)",
      "%s%n",
      "ä/ß",
      "\xF0\x9F\x93\x9D",
      "\xFF\xFE",
      std::string(1, '\0'),
      "x" + std::string(1, '\0') + "y",
      "\x01\x1F",
      "\t\n\r",
      "\u2028",
      "a.assets",
      "projects/plan",
      "daily/2024-05-01",
      std::string(300, 'n'),
  };
  return names;
}

class Generator {
 public:
  Generator(std::uint64_t seed, std::string scratch) : random_(seed), scratch_(std::move(scratch)) {}

  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }
  bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
  template <class T>
  const T& pick(const std::vector<T>& items) {
    return items[below(items.size())];
  }

  std::string odd_text() {
    switch (below(6)) {
      case 0:
        return pick(odd_names());
      case 1: {
        std::string joined;
        const std::size_t parts = 1 + below(4);
        for (std::size_t i = 0; i < parts; ++i) joined += (i ? "/" : "") + pick(odd_names());
        return joined;
      }
      case 2:
        return random_bytes(below(40));
      case 3:
        return std::string(1000 + below(60000), "ab\n#*"[below(5)]);
      case 4: {
        std::string deep;
        for (std::size_t i = 0, n = 50 + below(200); i < n; ++i) deep += "d/";
        return deep + "x";
      }
      default:
        return pick(std::vector<std::string>{"2024-05-01", "2024-02-29", "2023-02-29", "2024-13-01", "0000-00-00",
                                             "2024-05-01.md", "9999-12-31", "Ctrl+Shift+M", "<Primary>q"});
    }
  }

  // A notebook root: the scratch notebook, or an odd folder inside scratch.
  std::string root() {
    if (chance(70)) return scratch_ + "/nb";
    std::string text = odd_text();
    // Climbing out is the page's choice for a root, not a fault: keep it in.
    for (std::size_t at; (at = text.find("..")) != std::string::npos;) text.replace(at, 2, "__");
    return scratch_ + "/roots/" + text;
  }

  // A file path inside scratch, often a real note of the scratch notebook.
  std::string file_path() {
    std::string text = odd_text();
    for (std::size_t at; (at = text.find("..")) != std::string::npos;) text.replace(at, 2, "__");
    switch (below(3)) {
      case 0:
        return scratch_ + "/nb/notes/" + pick(odd_names()).substr(0, 20) + ".md";
      case 1:
        return scratch_ + "/nb/" + text + (chance(70) ? ".md" : "");
      default:
        return scratch_ + "/nb/daily/2024-05-01.md";
    }
  }

  std::string random_bytes(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>(below(256));
    return text;
  }

  // A JSON value of the wrong type, or an odd one of any type.
  std::string odd_value() {
    switch (below(9)) {
      case 0:
        return "null";
      case 1:
        return chance(50) ? "true" : "false";
      case 2:
        return pick(std::vector<std::string>{"0", "-1", "1e308", "-0", "3.5", "18446744073709551616", "1e999"});
      case 3:
        return "[]";
      case 4:
        return "{\"a\":[1,{\"b\":null}]}";
      case 5:
        return std::string(200 + below(2000), '[');  // unclosed nesting
      case 6:
        return "\"\\ud800\"";  // a lone surrogate
      case 7:
        return "[" + std::to_string(below(300)) + ",-1,256,1.5,\"x\"]";
      default:
        return json_quote(odd_text());
    }
  }

  std::string value_for(const std::string& key, Kind kind) {
    if (chance(15)) return odd_value();
    switch (kind) {
      case Kind::boolean:
        return chance(50) ? "true" : "false";
      case Kind::bytes: {
        std::string array = "[";
        const bool png = chance(50);
        for (std::size_t i = 0, n = below(3) == 0 ? 0 : below(2000); i < n; ++i) {
          // Often a PNG signature first, so some pastes get past the format check.
          static constexpr unsigned char kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
          const std::size_t byte = i < 8 && png ? kPng[i] : below(256);
          array += (i ? "," : "") + std::to_string(byte);
        }
        return array + "]";
      }
      case Kind::optional_string:
        if (chance(20)) return "null";
        [[fallthrough]];
      case Kind::string:
        if (key == "folderPath") return json_quote(root());
        if (key == "filePath" || key == "noteFilePath") return json_quote(file_path());
        if (key == "content" && chance(30)) return json_quote(std::string(below(200000), 'w'));
        return json_quote(odd_text());
    }
    return "null";
  }

  // One call: a command name and its argument text.
  std::pair<std::string, std::string> call() {
    const auto& table = command_keys();
    auto it = table.begin();
    std::advance(it, below(table.size()));
    std::string name = it->first;
    if (chance(3)) name = pick(std::vector<std::string>{"", "nope", "OPEN_DAILY_NOTE", "save_note ", "a\x01"});
    if (chance(8)) {
      // Not one JSON object at all.
      return {name, pick(std::vector<std::string>{"", "[]", "null", "\"x\"", "{", "{\"folderPath\":", "{}}",
                                                  "{\"a\":1,\"a\":2}", std::string(1, '\0'), random_bytes(64),
                                                  std::string(5000, '{')})};
    }
    std::string json = "{";
    bool first = true;
    auto add = [&](const std::string& key, const std::string& value) {
      json += (first ? "" : ",") + json_quote(key) + ":" + value;
      first = false;
    };
    for (const auto& [key, kind] : it->second) {
      if (chance(7)) continue;  // missing
      add(key, value_for(key, kind));
      if (chance(2)) add(key, value_for(key, kind));  // repeated
    }
    if (chance(10)) add(odd_text(), odd_value());
    return {name, json + "}"};
  }

 private:
  std::mt19937_64 random_;
  std::string scratch_;
};

// Path, size and modification time of everything below `folder`.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    struct stat info {};
    ::lstat(it->path().c_str(), &info);
    entries[it->path().string()] = std::to_string(info.st_mode) + ":" + std::to_string(info.st_size) + ":" +
                                   std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
  }
  return entries;
}

bool is_json(const std::string& text) {
  simdjson::dom::parser parser;
  simdjson::dom::element element;
  return parser.parse(simdjson::padded_string(text)).get(element) == simdjson::SUCCESS;
}

TEST(InvokeFuzz, EveryCallAnswersWithJsonOrAMessageAndStaysInTheScratchFolder) {
  const std::uint64_t seed = env_number("KELPA_FUZZ_SEED", kFixedSeed);
  const std::uint64_t calls = env_number("KELPA_FUZZ_CALLS", 400);
  SCOPED_TRACE("seed " + std::to_string(seed) + " (rerun with KELPA_FUZZ_SEED=" + std::to_string(seed) + ")");

  testing::TempDir sandbox;
  const fs::path base = fs::canonical(sandbox.path());
  const fs::path scratch = base / "scratch";
  const fs::path outside = base / "outside";
  // The sentinel: a small tree beside the scratch folder that nothing may touch.
  testing::write_file(outside / "x", "keep");
  testing::write_file(outside / "notes/plan.md", "# keep");
  testing::write_file(outside / "x.md", "keep");
  testing::write_file(scratch / "nb/notes/plan.md", "# Plan\n");
  testing::write_file(scratch / "nb/notes/projects/a.md", "a");
  testing::write_file(scratch / "nb/daily/2024-05-01.md", "today");
  // The opener's helpers are stand-ins that refuse at once: a fuzz run opens
  // nothing on the desktop.
  for (const char* helper : {"xdg-open", "gdbus"}) {
    testing::write_file(scratch / "bin" / helper, "#!/bin/sh\nexit 1\n");
    fs::permissions(scratch / "bin" / helper, fs::perms::owner_all);
  }
  fs::create_directories(scratch / "home");
  const auto before = snapshot(outside);
  const auto base_entries = [&] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(base)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const auto base_before = base_entries();

  // Each call: in the scratch folder, with a home of its own, no desktop, the stand-in helpers first on PATH.
  testing::Invocation how = {
      .environment = {"HOME=" + (scratch / "home").string(), "XDG_CACHE_HOME=" + (scratch / "home/.cache").string(),
                      "XDG_CONFIG_HOME=" + (scratch / "home/.config").string(),
                      "XDG_DATA_HOME=" + (scratch / "home/.local/share").string(),
                      "PATH=" + (scratch / "bin").string() + ":/usr/bin:/bin", "DISPLAY=",
                      "DBUS_SESSION_BUS_ADDRESS=disabled:"},
      .folder = scratch,
      .seconds = 5,
  };
  Generator generator(seed, scratch.string());
  const auto started = Clock::now();
  std::uint64_t done = 0;
  for (; done < calls && Clock::now() - started < kRunBudget; ++done) {
    auto [name, json] = generator.call();
    const bool by_stdin = json.find('\0') != std::string::npos || json.size() > 4000 || name.empty() ||
                          name.find('\0') != std::string::npos || generator.chance(50);
    how.input = by_stdin ? json : "";
    const std::string shown = name + " " + (json.size() > 300 ? json.substr(0, 300) + "..." : json);

    // A call that waits (on a pipe, say) is killed after a few seconds; a
    // call that spins is caught by its processor time, which, unlike the
    // wall clock, a loaded machine does not stretch.
    const double limit = name == "list_system_fonts" ? kFontsWithinMs : kAnswerWithinMs;
    const double cpu_before = children_cpu_ms();
    const testing::RunResult run = testing::invoke(name, by_stdin ? "-" : json, how);
    const double cpu = children_cpu_ms() - cpu_before;
    ASSERT_NE(run.exit_code, 137) << "call " << done << " never answered: " << shown;
    EXPECT_LE(cpu, limit) << "call " << done << " used " << cpu << " ms of processor time: " << shown;
    ASSERT_TRUE(run.exit_code == 0 || run.exit_code == 1)
        << "call " << done << " ended with " << run.exit_code << ": " << shown << "\n"
        << run.err;
    ASSERT_EQ(run.err.find("Sanitizer"), std::string::npos) << "call " << done << ": " << shown << "\n" << run.err;
    ASSERT_EQ(run.err.find("runtime error"), std::string::npos) << "call " << done << ": " << shown << "\n" << run.err;
    if (run.exit_code == 0) {
      EXPECT_TRUE(is_json(run.out)) << "call " << done << " answered what is not JSON: " << shown;
      EXPECT_EQ(run.err, "") << "call " << done << ": " << shown;
    } else {
      EXPECT_FALSE(run.err.empty()) << "call " << done << " failed without a message: " << shown;
      EXPECT_EQ(run.out, "") << "call " << done << ": " << shown;
    }
    if (HasFailure()) break;
  }
  std::printf("fuzz: %llu calls, seed %llu\n", static_cast<unsigned long long>(done),
              static_cast<unsigned long long>(seed));
  EXPECT_GT(done, 0u);
  EXPECT_EQ(snapshot(outside), before) << "something outside the scratch folder changed";
  EXPECT_EQ(base_entries(), base_before) << "something was created beside the scratch folder";
}

}  // namespace
}  // namespace kelpa::commands
