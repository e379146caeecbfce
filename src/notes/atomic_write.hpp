#pragma once
// The one routine through which every note text reaches the disk: a hidden
// temporary file beside the note, flushed, then renamed over it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::notes {

// The hidden file takes the replaced file's permission bits, and its owner
// and group where the process may, so a private note stays private. A
// symbolic link is written through: its target is replaced, in the target's
// own folder, and the link stays.
Status atomic_write(const std::filesystem::path& path, std::string_view text);

struct CheckedWrite {
  // False when the file was no longer the expected version and was left
  // alone; `version` is then the version found on disk.
  bool replaced = true;
  // The version of the file as written (or as found).
  std::string version;
};

// atomic_write that replaces the file only while it is still
// `expected_version` (see version_allows_save); the last look is taken just
// before the rename, after the new text is already on disk.
Result<CheckedWrite> atomic_write_checked(const std::filesystem::path& path, std::string_view text,
                                          const std::optional<std::string>& expected_version);

// The file a write to `path` reaches: links followed to their final target,
// which may not exist yet. The path itself when it is no link.
std::filesystem::path write_target(const std::filesystem::path& path);

// Creates a new file holding `text`, flushed, and never replaces anything:
// a name taken meanwhile by another program gives EEXIST. 0 or an errno.
int create_new_file(const std::filesystem::path& path, std::string_view text);

// Writes every byte and flushes the file to stable storage; 0 or an errno.
int write_and_sync(int fd, std::string_view bytes);

// Makes a new name in the folder durable. Some file systems refuse to sync a
// folder; the file is in place then, so that is not a failure.
void sync_folder(const std::filesystem::path& folder);

// Whole nanoseconds since the Unix epoch; 0 before it.
unsigned long long clock_nanoseconds();

}  // namespace kelpa::notes
