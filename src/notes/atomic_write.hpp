#pragma once
// The one routine through which every note text reaches the disk: a hidden
// temporary file beside the note, flushed, then renamed over it.

#include <filesystem>
#include <string_view>

#include "base/result.hpp"

namespace kelpa::notes {

Status atomic_write(const std::filesystem::path& path, std::string_view text);

// Whole nanoseconds since the Unix epoch; 0 before it.
unsigned long long clock_nanoseconds();

}  // namespace kelpa::notes
