// Deleting library folders and notes with their pasted images.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_status.hpp"
#include "notes/notebook.hpp"
#include "base/os_error.hpp"
#include "notes/paths.hpp"
#include "notes/remove_tree.hpp"

namespace kelpa::notes {

Status delete_library_folder(const std::string& folder_path, const std::string& directory) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const fs::path notes_folder = notes_folder_of(root.value());
  // Never empty, so the notes folder itself can't be deleted.
  auto relative = normalize_library_directory_relative_path(directory);
  if (!relative) return std::move(relative).take_error();
  const fs::path folder = notes_folder / relative.value();
  if (!exists_following_links(folder)) return ok_status();
  if (const int errnum = remove_tree(folder); errnum != 0) return os_error("Couldn't delete that folder: ", errnum);
  return ok_status();
}

Status delete_note(const std::string& file_path) {
  const fs::path note(file_path);
  if (has_nul(file_path)) return fail("kelpa couldn't read that note path.");
  if (!has_md_extension(note)) return fail("kelpa only deletes markdown files.");
  // A path the system would cut at a NUL names another file.
  if (exists_following_links(note) && ::unlink(note.c_str()) != 0) {
    return os_error("Couldn't delete that note: ", errno);
  }
  auto assets = note_assets_directory(note);
  if (!assets) return ok_status();
  if (exists_following_links(assets.value())) {
    if (const int errnum = remove_tree(assets.value()); errnum != 0) {
      return os_error("Couldn't remove that note's images: ", errnum);
    }
  }
  return ok_status();
}

}  // namespace kelpa::notes
