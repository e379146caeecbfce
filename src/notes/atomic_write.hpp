#pragma once
// The one routine through which every note text reaches the disk: a hidden
// temporary file beside the note, flushed, then renamed over it.

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::notes {

Status atomic_write(const std::filesystem::path& path, std::string_view text);

// Writes every byte and flushes the file to stable storage; 0 or an errno.
int write_and_sync(int fd, std::string_view bytes);

// Makes a new name in the folder durable. Some file systems refuse to sync a
// folder; the file is in place then, so that is not a failure.
void sync_folder(const std::filesystem::path& folder);

// Whole nanoseconds since the Unix epoch; 0 before it.
unsigned long long clock_nanoseconds();

}  // namespace kelpa::notes
