// Creating library notes and folders.
#include <sys/stat.h>

#include "notes/atomic_write.hpp"
#include "notes/library_edit.hpp"
#include "notes/library_scan.hpp"
#include "notes/notebook.hpp"
#include "notes/paths.hpp"

namespace kelpa::notes {

Result<NoteDocument> create_library_note(const std::string& folder_path, const std::string& title,
                                         const std::optional<std::string>& directory) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  auto path = unique_library_path(root.value(), directory, title);
  if (!path) return std::move(path).take_error();
  struct stat info;
  if (::lstat(path.value().c_str(), &info) != 0) {
    // A new note is always empty: its title lives only in its file name.
    if (Status written = atomic_write(path.value(), ""); !written) return std::move(written).take_error();
  }
  return build_library_document(notes_folder_of(root.value()), path.value());
}

Result<std::string> create_library_folder(const std::string& folder_path, const std::string& directory) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const fs::path notes_folder = notes_folder_of(root.value());
  if (Status made = ensure_dir(notes_folder); !made) return std::move(made).take_error();
  auto relative = normalize_library_directory_relative_path(directory);
  if (!relative) return std::move(relative).take_error();
  // Folder names stay as typed: spaces and capitals are kept.
  if (Status made = ensure_dir(notes_folder / relative.value()); !made) return std::move(made).take_error();
  return normalize_path_string(relative.value());
}

}  // namespace kelpa::notes
