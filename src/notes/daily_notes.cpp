#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/os_error.hpp"

#include "notes/note_conflicts.hpp"
#include "notes/atomic_write.hpp"
#include "notes/date_key.hpp"
#include "notes/day_start.hpp"
#include "notes/note_version.hpp"
#include "notes/notebook.hpp"
#include "notes/path_parts.hpp"
#include "notes/paths.hpp"
#include "base/utf8.hpp"

namespace kelpa::notes {

namespace {

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

// The most recent day before `date_key` whose note holds any text: a day
// only looked at (an empty file) is no day written. Nothing when none is, or
// when that day's note can't be read (its tasks are then not guessed at).
std::optional<std::string> last_written_day_before(const fs::path& daily_folder, const std::string& date_key) {
  std::vector<std::string> earlier;
  std::error_code error;
  for (fs::directory_iterator it(daily_folder, error), end; !error && it != end; it.increment(error)) {
    const auto name = file_name_of(it->path());
    if (!name || name->size() <= 3 || !name->ends_with(".md")) continue;
    const std::string key = name->substr(0, name->size() - 3);
    std::error_code kind_error;
    // A folder or device with a day's name is no day written.
    if (!it->is_regular_file(kind_error)) continue;
    if (is_valid_date_key(key) && key < date_key) earlier.push_back(key);
  }
  std::sort(earlier.rbegin(), earlier.rend());
  for (const std::string& key : earlier) {
    auto text = load_text(daily_folder / (key + ".md"));
    if (!text) return std::nullopt;
    if (!is_blank(text.value())) return std::move(text).value();
  }
  return std::nullopt;
}

struct DayStart {
  std::string text;
  // Why the day starts without its template; empty when it has it.
  std::string notice;
};

DayStart day_start_for(const fs::path& root, const fs::path& daily_folder, const std::string& date_key,
                       const DayStartChoice& choice) {
  DayStart start;
  std::optional<std::string> filled;
  if (choice.template_path) {
    auto relative = normalize_library_note_relative_path(*choice.template_path);
    struct stat info {};
    const fs::path file = relative ? notes_folder_of(root) / relative.value() : fs::path();
    if (!relative || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      start.notice = "The template note \u201C" + *choice.template_path +
                     "\u201D could not be found. It may have been moved or deleted, so today started without it.";
    } else if (auto text = load_text(file); !text) {
      start.notice = "Today started without its template: " + text.error();
    } else {
      filled = fill_day_placeholders(text.value(), date_key);
    }
  }
  std::vector<std::string> tasks;
  if (choice.carry_tasks) {
    if (auto last = last_written_day_before(daily_folder, date_key)) tasks = open_tasks_of(*last);
  }
  start.text = compose_day_start(filled, tasks);
  return start;
}

}  // namespace

Result<NoteDocument> open_daily_note(const std::string& folder_path, const std::string& date_key,
                                     const std::optional<std::string>& template_path,
                                     bool carry_tasks) {
  const DayStartChoice choice{template_path, carry_tasks};
  const bool starts_today = choice.template_path.has_value() || choice.carry_tasks;
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  // The key becomes a file name as received, so nothing but a real date may
  // pass: no separators, no extra text, no impossible days.
  if (!is_valid_date_key(date_key)) return fail("That daily note date is invalid.");

  const fs::path daily_folder = root.value() / kDailyFolder;
  if (auto prepared = ensure_dir(daily_folder); !prepared) return std::move(prepared).take_error();

  const fs::path file = daily_folder / (date_key + ".md");
  // Opening a day never rewrites its text; only a missing day gets a file.
  // The create is exclusive: a day another program (a sync) wrote a moment
  // ago is kept, never replaced. Today starts from the template and the tasks
  // still open; a day only looked at (browsing to tomorrow, or back) is
  // created empty, and is filled only if it is still empty when it is opened
  // as today.
  std::optional<DayStart> start;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    if (starts_today) start = day_start_for(root.value(), daily_folder, date_key, choice);
    const std::string text = start ? start->text : "";
    if (const int error = create_new_file(file, text); error != 0 && error != EEXIST) {
      return os_error("Couldn't write the note: ", error);
    }
  }

  const auto stem = file_stem_of(file);
  if (!stem || !is_valid_utf8(*stem)) return fail("kelpa couldn't read that note name.");
  const auto name = file_name_of(file);

  // The version is taken before the text is read: a change in between then
  // makes the next save keep both texts, never drop the newer one.
  std::string version = current_note_version(file);
  auto content = load_text(file);
  if (!content) return std::move(content).take_error();
  if (starts_today && is_blank(content.value())) {
    if (!start) start = day_start_for(root.value(), daily_folder, date_key, choice);
    if (!start->text.empty()) {
      // Only while the file is still the empty one just read: text typed or
      // synced into it meanwhile is kept, and the day is read again.
      auto written = atomic_write_checked(file, start->text, version);
      if (!written) return std::move(written).take_error();
      if (written.value().replaced) {
        content = start->text;
        version = written.value().version;
      } else {
        version = current_note_version(file);
        content = load_text(file);
        if (!content) return std::move(content).take_error();
      }
    }
  }

  NoteDocument note;
  note.id = *stem;
  note.title = title_from_path(file);
  note.file_path = path_text(file);
  note.relative_path = name && is_valid_utf8(*name) ? *name : "Untitled.md";
  note.directory = std::string(kDailyFolder);
  note.kind = "daily";
  note.content = std::move(content).value();
  note.updated_at_ms = updated_at_ms(file);
  note.version = std::move(version);
  if (start) note.start_notice = start->notice;
  note.other_versions = other_versions_of(file);
  return note;
}

}  // namespace kelpa::notes
