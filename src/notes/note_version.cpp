#include "notes/note_version.hpp"

#include <cstdio>

#include "notes/paths.hpp"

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

Result<std::string> note_version_of(const std::string& file_path) {
  if (has_nul(file_path)) return fail("kelpa couldn't name that file.");
  if (!has_md_extension(file_path)) return fail("kelpa only watches markdown files.");
  return current_note_version(file_path);
}

}  // namespace kelpa::notes
