#include "notes/note_version.hpp"

#include <cstdio>

namespace kelpa::notes {

std::string note_version(const struct stat& info) {
  char text[96];
  std::snprintf(text, sizeof text, "%lld.%09ld:%lld:%llu", static_cast<long long>(info.st_mtim.tv_sec),
                static_cast<long>(info.st_mtim.tv_nsec), static_cast<long long>(info.st_size),
                static_cast<unsigned long long>(info.st_ino));
  return text;
}

std::string current_note_version(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  return note_version(info);
}

bool version_allows_save(std::string_view base, std::string_view current) {
  // A note deleted elsewhere is written again: the text on screen is the
  // only copy left, and writing it replaces nothing.
  return current.empty() || base == current;
}

}  // namespace kelpa::notes
