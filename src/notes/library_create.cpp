// Creating library notes and folders.
#include <cerrno>

#include "base/os_error.hpp"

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
  // A name found free may be taken by another program before the file is
  // made; the exclusive create then fails and the next free name is tried,
  // so nothing another program wrote is ever replaced.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto path = unique_library_path(root.value(), directory, title);
    if (!path) return std::move(path).take_error();
    // A new note is always empty: its title lives only in its file name.
    const int error = create_new_file(path.value(), "");
    if (error == EEXIST) continue;
    if (error != 0) return os_error("Couldn't write the note: ", error);
    return build_library_document(notes_folder_of(root.value()), path.value());
  }
  return os_error("Couldn't write the note: ", EEXIST);
}

Result<std::string> create_library_folder(const std::string& folder_path, const std::string& directory) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const fs::path notes_folder = notes_folder_of(root.value());
  if (Status made = ensure_dir(notes_folder); !made) return std::move(made).take_error();
  auto relative = creatable_library_directory(notes_folder, directory);
  if (!relative) return std::move(relative).take_error();
  // Folder names stay as typed: spaces inside and capitals are kept.
  if (Status made = ensure_dir(notes_folder / relative.value()); !made) return std::move(made).take_error();
  return normalize_path_string(relative.value());
}

}  // namespace kelpa::notes
