#pragma once
// Which version of a note file a text was read from or written as. Other
// programs edit and sync the same files; a save states the version its text
// was based on, and a file that is no longer that version is never replaced.

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::notes {

// "<seconds>.<nanoseconds>:<size>:<inode>" of the file's metadata. The inode
// tells apart a file that an editor replaced whole within one clock tick.
std::string note_version(const struct stat& info);

// The version of the file at the path, links followed; the empty text when
// nothing readable is there.
std::string current_note_version(const std::filesystem::path& path);

// True when a save based on `base` may replace a file whose version is now
// `current`: the very same version, or no file at all (a note deleted
// elsewhere is written again rather than lost).
bool version_allows_save(std::string_view base, std::string_view current);

// The version of a note named by a path from the page, which must be a
// Markdown file and hold no NUL; the empty text when the note is missing.
Result<std::string> note_version_of(const std::string& file_path);

}  // namespace kelpa::notes
