#include <sys/stat.h>

#include <cerrno>

#include "base/os_error.hpp"

#include "notes/note_conflicts.hpp"
#include "notes/atomic_write.hpp"
#include "notes/date_key.hpp"
#include "notes/note_version.hpp"
#include "notes/notebook.hpp"
#include "notes/path_parts.hpp"
#include "notes/paths.hpp"
#include "base/utf8.hpp"

namespace kelpa::notes {

Result<NoteDocument> open_daily_note(const std::string& folder_path, const std::string& date_key) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  // The key becomes a file name as received, so nothing but a real date may
  // pass: no separators, no extra text, no impossible days.
  if (!is_valid_date_key(date_key)) return fail("That daily note date is invalid.");

  const fs::path daily_folder = root.value() / kDailyFolder;
  if (auto prepared = ensure_dir(daily_folder); !prepared) return std::move(prepared).take_error();

  const fs::path file = daily_folder / (date_key + ".md");
  // Opening a day never rewrites it; only a missing day gets its empty file.
  // The create is exclusive: a day another program (a sync) wrote a moment
  // ago is kept, never replaced by an empty file.
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    if (const int error = create_new_file(file, ""); error != 0 && error != EEXIST) {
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
  note.other_versions = other_versions_of(file);
  return note;
}

}  // namespace kelpa::notes
