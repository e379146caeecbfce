// Renaming a library note: its file, its image folder and the image
// references in its text move together, or nothing moves.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/file_status.hpp"
#include "notes/atomic_write.hpp"
#include "notes/library_edit.hpp"
#include "notes/library_scan.hpp"
#include "notes/notebook.hpp"
#include "base/os_error.hpp"
#include "notes/paths.hpp"

namespace kelpa::notes {

namespace {

// Renames without ever replacing what another program may have put at the
// new name since it was found free. File systems that can't promise that get
// the plain rename. Gives 0 or errno.
int rename_without_replacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL and ENOSYS mean that the flag or the call isn't supported. Any other error is final:
  // falling through on EEXIST would let the plain rename replace the file that holds the name.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace

// Whatever can be refused is checked before anything moves. Then the note is renamed, then its
// image folder, and last the text is written. A step that fails undoes the earlier ones in reverse
// order and reports its own error.
Result<NoteDocument> rename_library_note(const std::string& folder_path, const std::string& note_id,
                                         const std::string& title) {
  auto root = normalize_notebook_root(folder_path);
  if (!root) return std::move(root).take_error();
  const fs::path notes_folder = notes_folder_of(root.value());
  auto relative = normalize_library_note_relative_path(note_id);
  if (!relative) return std::move(relative).take_error();
  const fs::path old_path = notes_folder / relative.value();
  if (!exists_following_links(old_path)) {
    return fail("That note could not be found. It may have been moved or deleted.");
  }

  // The note stays in its folder.
  const std::string folder_text = normalize_path_string(relative.value().parent_path());
  // old_path counts as free, so retitling plan.md to "Plan!" gives plan.md again and not
  // plan-2.md.
  auto new_path_found = unique_library_path(root.value(),
                                            folder_text.empty() ? std::nullopt : std::optional<std::string>(folder_text),
                                            title, old_path);
  if (!new_path_found) return std::move(new_path_found).take_error();
  const fs::path new_path = std::move(new_path_found).value();
  if (new_path == old_path) return build_library_document(notes_folder, old_path);

  // Read before the first rename, so a note whose text can't be loaded fails with nothing moved.
  auto text = load_text(old_path);
  if (!text) return std::move(text).take_error();
  const std::string rewritten = rewritten_asset_markdown_paths(text.value(), old_path, new_path);

  auto old_assets = note_assets_directory(old_path);
  auto new_assets = note_assets_directory(new_path);
  const bool assets_move =
      old_assets && new_assets && exists_following_links(old_assets.value()) && old_assets.value() != new_assets.value();
  // Checked while the note still has its old name, so this refusal needs no undoing.
  if (assets_move && name_is_held(new_assets.value())) {
    return fail("A pasted-image folder with that note name already exists.");
  }

  if (const int errnum = rename_without_replacing(old_path, new_path); errnum != 0) {
    return os_error("Couldn't rename that note: ", errnum);
  }
  if (assets_move) {
    if (const int errnum = rename_without_replacing(old_assets.value(), new_assets.value()); errnum != 0) {
      (void)rename_without_replacing(new_path, old_path);
      // errnum was taken before the note was renamed back, so the undoing can't change which error
      // is reported.
      return os_error("Couldn't rename that note's image folder: ", errnum);
    }
  }
  // A rename leaves the file's modification time alone, so a note without such references keeps
  // its place in the listing.
  if (rewritten != text.value()) {
    if (Status written = atomic_write(new_path, rewritten); !written) {
      if (assets_move) (void)rename_without_replacing(new_assets.value(), old_assets.value());
      (void)rename_without_replacing(new_path, old_path);
      return std::move(written).take_error();
    }
  }
  return build_library_document(notes_folder, new_path);
}

}  // namespace kelpa::notes
