#pragma once
// Reading one note's bytes without ever waiting on what is not a file: a
// named pipe, a socket or a device named like a note is refused at once, and
// so is a file larger than the editor can hold.

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace kelpa::notes {

// The largest note the editor is given: 16 MiB. The page receives the text
// as one JSON string, which the web view holds as UTF-16 and the editor turns
// into a document of its own, so a note costs several times its size in
// memory; at this size opening already takes seconds, and far beyond it the
// panel stops answering for good.
inline constexpr std::size_t kMaxNoteBytes = std::size_t{16} * 1024 * 1024;

// The whole regular file at `path` (links followed), at most `limit` bytes.
// Fails with "Couldn't read the note: ..." for anything else.
Result<std::string> read_note_file(const std::filesystem::path& path, std::size_t limit = kMaxNoteBytes);

}  // namespace kelpa::notes
