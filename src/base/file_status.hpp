#pragma once
// Questions about what a path names, asked the same way everywhere.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>

namespace kelpa {

// Something readable stands at the path, links followed.
bool exists_following_links(const std::filesystem::path& path);

// Anything at all holds the name, a dangling link included.
bool name_is_held(const std::filesystem::path& path);

// A folder stands at the path, links followed.
bool is_existing_folder(const std::filesystem::path& path);

// Milliseconds since the epoch of the last modification; 0 before it.
std::uint64_t modified_ms(const struct stat& info);

}  // namespace kelpa
