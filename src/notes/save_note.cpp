#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "base/os_error.hpp"
#include "notes/atomic_write.hpp"
#include "notes/notebook.hpp"
#include "notes/path_parts.hpp"
#include "notes/paths.hpp"
#include "base/unicode.hpp"

namespace kelpa::notes {

namespace {

// "-conflict-YYYYMMDD-HHMMSS" in local time: copies sort by when they were made.
std::string conflict_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "-conflict-%Y%m%d-%H%M%S", &local);
  return text;
}

// Writes `content` to a new note beside `note` and gives its path. Never
// replaces anything. Beside it, the listing shows the copy with its note as
// another version waiting, a day's copy with its day, whoever made it.
Result<fs::path> write_conflict_copy(const fs::path& note, const std::string& content) {
  const auto stem = file_stem_of(note);
  const std::string base = (stem && !stem->empty() ? *stem : std::string("note")) + conflict_stamp();
  const auto parent = parent_folder(note);
  if (!parent) return fail("Couldn't keep your text beside the changed note: it has no folder.");
  const fs::path folder = *parent;
  // The note's folder may have gone with it (a sync removed both): make it
  // again rather than lose the text.
  if (auto prepared = ensure_dir(folder); !prepared) return std::move(prepared).take_error();
  for (unsigned n = 1; n < 1000; ++n) {
    const fs::path copy = folder / (base + (n > 1 ? "-" + std::to_string(n) : std::string()) + ".md");
    const int error = create_new_file(copy, content);
    if (error == 0) return copy;
    if (error != EEXIST) return os_error("Couldn't keep your text beside the changed note: ", error);
  }
  return fail("Couldn't keep your text beside the changed note: too many copies.");
}

}  // namespace

Result<SaveNoteResult> save_note(const std::string& file_path, const std::string& content,
                                 const std::optional<std::string>& base_version, WhenChanged when_changed) {
  if (has_nul(file_path)) return fail("kelpa couldn't name that file.");
  if (!has_md_extension(file_path)) return fail("kelpa only saves markdown files.");
  // The system stops reading a path at a NUL, so it would name another file.

  // A blank editor on a note that was never written is not worth a file:
  // saving it would litter the folder with empty notes.
  struct stat info {};
  if (is_blank(content) && ::stat(file_path.c_str(), &info) != 0) return SaveNoteResult{};

  auto written = atomic_write_checked(file_path, content, base_version);
  if (!written) return std::move(written).take_error();
  SaveNoteResult result;
  result.updated_at_ms = updated_at_ms(file_path);
  result.version = written.value().version;
  if (written.value().replaced) {
    result.persisted = true;
    return result;
  }
  // Another program changed the note since its text was read: its text
  // stays in the note, and this one is kept in a copy, so neither is lost
  // (or, when asked, in neither: the caller still holds it).
  if (when_changed == WhenChanged::refuse) {
    result.refused = true;
    return result;
  }
  auto copy = write_conflict_copy(file_path, content);
  if (!copy) return std::move(copy).take_error();
  result.conflict_path = path_text(copy.value());
  return result;
}

}  // namespace kelpa::notes
