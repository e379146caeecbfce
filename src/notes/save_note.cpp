#include <sys/stat.h>

#include "notes/atomic_write.hpp"
#include "notes/notebook.hpp"
#include "notes/paths.hpp"
#include "base/unicode.hpp"

namespace kelpa::notes {

Result<SaveNoteResult> save_note(const std::string& file_path, const std::string& content) {
  if (!has_md_extension(file_path)) return fail("kelpa only saves markdown files.");

  // A blank editor on a note that was never written is not worth a file:
  // saving it would litter the folder with empty notes.
  struct stat info {};
  if (is_blank(content) && ::stat(file_path.c_str(), &info) != 0) return SaveNoteResult{false, 0};

  if (auto written = atomic_write(file_path, content); !written) return std::move(written).take_error();
  return SaveNoteResult{true, updated_at_ms(file_path)};
}

}  // namespace kelpa::notes
